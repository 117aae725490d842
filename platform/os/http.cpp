/*
 * Runs one blocking GET on libcurl and turns its outcome into a THttpResponse. Get sets up a fresh
 * handle per call, Receive gathers the body into the response as chunks arrive, and the handle's
 * destructor frees the handle and header list on each way out. Exceptions raised in Get become an
 * error text, as the interface forbids raising.
 */
#include "platform/os/http.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "platform/base/strings.h"

namespace quillary {
namespace {

std::atomic<IHttpTransport*> gService{nullptr};

struct Body {
  std::string* Bytes;
  std::size_t Max;
  bool TooLarge = false;
};

// Returning fewer bytes than offered makes libcurl fail the transfer; TooLarge lets Get tell this
// from other errors. With Max 100 and 90 bytes held, a chunk of 10 fits and one of 11 does not.
size_t Receive(char* aData, size_t aSize, size_t aCount, void* aBody) {
  auto* body = static_cast<Body*>(aBody);
  std::size_t n = aSize * aCount;
  if (body->Bytes->size() + n > body->Max) {
    body->TooLarge = true;
    return 0;  // ends the transfer
  }
  body->Bytes->append(aData, n);
  return n;
}

struct CurlHandle {
  CURL* Curl = curl_easy_init();
  curl_slist* Headers = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(Headers);
    if (Curl) curl_easy_cleanup(Curl);
  }
};

}  // namespace

THttpResponse TCurlHttpTransport::Get(const THttpRequest& aRequest) {
  THttpResponse response;
  try {
    static std::once_flag once;
    // Global set-up has to come before the first handle; call_once makes simultaneous first
    // requests wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle h;
    if (!h.Curl) {
      response.Error = u"The HTTP client could not be started";
      return response;
    }
    std::string url = UTF8Encode(aRequest.Url);
    Body body{&response.Body, aRequest.MaxBodySize};
    curl_easy_setopt(h.Curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.Curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h.Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.Curl, CURLOPT_FOLLOWLOCATION, aRequest.MaxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(h.Curl, CURLOPT_MAXREDIRS, aRequest.MaxRedirects);
    curl_easy_setopt(h.Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h.Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h.Curl, CURLOPT_CONNECTTIMEOUT, aRequest.ConnectTimeoutSeconds);
    // Less than 1 byte per second over StallTimeoutSeconds counts as stalled.
    curl_easy_setopt(h.Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h.Curl, CURLOPT_LOW_SPEED_TIME, aRequest.StallTimeoutSeconds);
    curl_easy_setopt(h.Curl, CURLOPT_TIMEOUT, aRequest.TotalTimeoutSeconds);
    curl_easy_setopt(h.Curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(aRequest.MaxBodySize));
    // Keeps libcurl from using signals for timeouts, which does not suit a multi-threaded process.
    curl_easy_setopt(h.Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.Curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(h.Curl, CURLOPT_WRITEDATA, &body);
    for (const auto& [name, value] : aRequest.Headers) {
      std::string line = UTF8Encode(name) + ": " + UTF8Encode(value);
      curl_slist* next = curl_slist_append(h.Headers, line.c_str());
      // On failure the old list is untouched and still belongs to h, which frees it.
      if (!next) {
        response.Error = u"Out of memory";
        return response;
      }
      h.Headers = next;
    }
    curl_easy_setopt(h.Curl, CURLOPT_HTTPHEADER, h.Headers);
    CURLcode code = curl_easy_perform(h.Curl);
    if (code != CURLE_OK) {
      response.Body.clear();
      response.Error =
          body.TooLarge ? String(u"The response is too large") : UTF8ToString(curl_easy_strerror(code));
      return response;
    }
    long status = 0;
    curl_easy_getinfo(h.Curl, CURLINFO_RESPONSE_CODE, &status);
    response.Status = static_cast<Integer>(status);
    // An HTTP error status such as 404 also lands here, since the transfer itself succeeded.
    response.Completed = true;
  } catch (...) {
    response = THttpResponse{};
    response.Error = u"The request failed";
  }
  return response;
}

IHttpTransport& Http() {
  static TCurlHttpTransport fallback;
  IHttpTransport* service = gService.load();
  return service ? *service : fallback;
}

void SetHttpTransport(IHttpTransport* aService) {
  gService.store(aService);
}

}  // namespace quillary
