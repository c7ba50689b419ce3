// Runs tests/scripts in the page's script function exactly as tests/scripts/run_script_test.cmake
// runs them headless: NAME.tw then NAME.2.tw ... on one data folder, seed 7, NAME.args added,
// and compares what they print with NAME.out and the exit status with NAME.status.
import fs from "node:fs";
import path from "node:path";

// Words of a NAME.args line, as CMake's separate_arguments(UNIX_COMMAND) splits them.
function splitArgs(line) {
  return (line.match(/"[^"]*"|\S+/g) || []).map((w) => w.replace(/^"(.*)"$/, "$1"));
}

export function scriptCases(dir) {
  const cases = [];
  for (const file of fs.readdirSync(dir).sort()) {
    const match = /^([^.]+)\.tw$/.exec(file);
    if (!match) continue;
    const name = match[1];
    const read = (suffix) => {
      const p = path.join(dir, name + suffix);
      return fs.existsSync(p) ? fs.readFileSync(p, "utf8") : null;
    };
    const runs = [read(".tw")];
    for (let i = 2; i <= 9; i++) if (read(`.${i}.tw`) !== null) runs.push(read(`.${i}.tw`));
    const args = read(".args");
    const status = read(".status");
    cases.push({
      name, runs,
      args: args ? splitArgs(args.split("\n")[0]) : [],
      expected: read(".out"),
      expectedStatus: status ? Number(status.trim().split("\n")[0]) : 0,
    });
  }
  return cases;
}

// Returns one message per script whose output or status differs.
export async function checkScripts(page, dir) {
  const failures = [];
  for (const c of scriptCases(dir)) {
    const result = await page.evaluate((c) => {
      let output = "", status = 0, errors = "";
      for (const text of c.runs) {
        const r = window.tarnwick.runScript(
            text, ["--data-dir", "/scratch/" + c.name + "/data", "--seed", "7", ...c.args]);
        output += r.output;
        status = r.status;
        errors += r.errors;
      }
      return {output, status, errors};
    }, c);
    if (result.output !== c.expected) {
      const want = c.expected.split("\n"), got = result.output.split("\n");
      let line = 0;
      while (line < want.length && want[line] === got[line]) line++;
      failures.push(`${c.name}: line ${line + 1} is "${got[line] ?? "(none)"}", ` +
                    `headless "${want[line] ?? "(none)"}" (stderr: ${result.errors.trim()})`);
    } else if (result.status !== c.expectedStatus) {
      failures.push(`${c.name}: exit status ${result.status}, headless ${c.expectedStatus}`);
    }
  }
  return failures;
}
