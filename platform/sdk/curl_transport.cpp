/*
 * Sends queued requests one at a time on a worker thread and leaves each outcome in answered_
 * until the game asks for it. Send counts a request and queues it; Work takes jobs in order, runs
 * them through Perform with one reused curl handle and answers each, with status 0 when curl is
 * missing or the transfer fails. The queue is guarded by mutex_, and the destructor sets
 * stopping_, wakes the worker and joins it.
 */
#include "platform/sdk/curl_transport.h"

#include "platform/sdk/curl_library.h"

namespace tw::sdk {

namespace {

constexpr long kConnectTimeoutMs = 3000;
constexpr long kRequestTimeoutMs = 8000;
constexpr size_t kMaxReplyBytes = 1 << 20;

size_t AppendReply(char* data, size_t size, size_t count, void* target) {
  auto& body = *static_cast<std::string*>(target);
  // Taking fewer bytes than offered fails the transfer, so a reply over 1048576 bytes ends as
  // status 0 rather than as a cut body.
  if (body.size() + size * count > kMaxReplyBytes) return 0;  // curl stops with an error
  body.append(data, size * count);
  return size * count;
}

// Ends a transfer under way when the game is closing.
int AbortWhenStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

}  // namespace

CurlTransport::CurlTransport(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
  worker_ = std::thread([this] { Work(); });
}

CurlTransport::~CurlTransport() {
  {
    // The flag is atomic, yet set under the lock: otherwise the worker could test it, miss the
    // wake-up and sleep on while join waits.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void CurlTransport::Send(HttpRequest request, HttpDone done) {
  // Counted before the worker can see the job, or its answer could be subtracted first.
  answered_.Sent();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(request), std::move(done)});
  }
  wake_.notify_one();
}

void CurlTransport::Work() {
  const CurlLibrary* api = OpenCurl();
  CURL* curl = api ? api->easyInit() : nullptr;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    HttpReply reply = curl ? Perform(*api, curl, job.request) : HttpReply{};
    answered_.Answered(std::move(job.done), std::move(reply));
  }
  // Requests never sent are answered too, so nothing waits for them.
  std::lock_guard lock(mutex_);
  for (Job& job : jobs_) answered_.Answered(std::move(job.done), {});
  jobs_.clear();
  if (curl) api->easyCleanup(curl);
}

HttpReply CurlTransport::Perform(const CurlLibrary& api, void* handle, const HttpRequest& request) {
  CURL* curl = static_cast<CURL*>(handle);
  // Clears the last request's options, such as POST, but keeps the connection for reuse.
  api.easyReset(curl);
  std::string url = baseUrl_ + request.path;
  HttpReply reply;
  curl_slist* headers = api.slistAppend(nullptr, "Content-Type: application/json");
  std::string auth = "Authorization: Bearer " + request.token;
  if (!request.token.empty()) headers = api.slistAppend(headers, auth.c_str());
  api.easySetopt(curl, CURLOPT_URL, url.c_str());
  api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
  api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  api.easySetopt(curl, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
  api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easySetopt(curl, CURLOPT_WRITEFUNCTION, AppendReply);
  api.easySetopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // Without this curl never calls AbortWhenStopping, and closing could wait out the request's 8
  // seconds.
  api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenStopping);
  api.easySetopt(curl, CURLOPT_XFERINFODATA, &stopping_);
  if (request.method == "POST") {
    api.easySetopt(curl, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so the body must outlive easyPerform.
    api.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    api.easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  if (api.easyPerform(curl) == CURLE_OK) {
    long status = 0;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
  } else {
    // Drops any part of the body that arrived before the failure.
    reply = {};
  }
  api.slistFreeAll(headers);
  return reply;
}

}  // namespace tw::sdk
