/*
 * Sends the game's HTTP requests through Emscripten's fetch. Send puts all that a request needs
 * into an InFlight on the heap and starts the fetch; Finished, called on success and failure
 * alike, hands the reply to the shared AnsweredRequests and frees the InFlight. DeliverReplies
 * later passes the replies on.
 */
#include "platform/web/fetch_transport.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

namespace tw::sdk {

namespace {

constexpr unsigned long kRequestTimeoutMs = 8000;

// What one request keeps alive until it is answered: fetch reads the headers and the body
// from here.
struct InFlight {
  // A share of its own, so a late answer still has somewhere to go once the transport is
  // destroyed.
  std::shared_ptr<AnsweredRequests> answered;
  HttpDone done;
  HttpRequest request;
  std::string authorization;
  std::vector<const char*> headers;
};

void Finished(emscripten_fetch_t* fetch) {
  auto* flight = static_cast<InFlight*>(fetch->userData);
  HttpReply reply;
  reply.status = fetch->status;
  if (fetch->data && fetch->numBytes > 0)
    reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  // The body has been copied by now; closing the fetch frees the data it came from.
  flight->answered->Answered(std::move(flight->done), std::move(reply));
  emscripten_fetch_close(fetch);
  delete flight;
}

}  // namespace

void FetchTransport::Send(HttpRequest request, HttpDone done) {
  answered_->Sent();
  auto* flight = new InFlight{answered_, std::move(done), std::move(request), "", {}};
  flight->headers = {"Content-Type", "application/json"};
  if (!flight->request.token.empty()) {
    flight->authorization = "Bearer " + flight->request.token;
    flight->headers.push_back("Authorization");
    // Points into the InFlight's own string, which must not change after this.
    flight->headers.push_back(flight->authorization.c_str());
  }
  // Fetch takes the headers as name, value, name, value, and stops at the null.
  flight->headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // One byte is held back for the terminating zero that the init call left there.
  std::strncpy(attr.requestMethod, flight->request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = flight->headers.data();
  attr.timeoutMSecs = kRequestTimeoutMs;
  attr.userData = flight;
  attr.onsuccess = Finished;
  attr.onerror = Finished;  // an HTTP error status, or no answer (status 0)
  if (flight->request.method == "POST") {
    attr.requestData = flight->request.body.data();
    attr.requestDataSize = flight->request.body.size();
  }
  emscripten_fetch(&attr, (baseUrl_ + flight->request.path).c_str());
}

}  // namespace tw::sdk
