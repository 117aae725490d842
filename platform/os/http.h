// The HTTP transport: one synchronous GET. The default runs on libcurl, allows only http and
// https (redirects included, at most MaxRedirects of them), verifies TLS peers, and gives up on a
// slow connect, a stalled transfer or a body above MaxBodySize. Tests put in the recording fake or
// talk to a server of their own.
#pragma once

#include <map>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

struct THttpRequest {
  String Url;
  std::vector<std::pair<String, String>> Headers;
  long ConnectTimeoutSeconds = 30;
  long StallTimeoutSeconds = 60;  // no byte received for this long ends the transfer
  long TotalTimeoutSeconds = 300;
  long MaxRedirects = 5;
  std::size_t MaxBodySize = std::size_t(256) << 20;
};

struct THttpResponse {
  bool Completed = false;  // false: the transfer failed; Status and Body mean nothing
  Integer Status = 0;
  std::string Body;
  String Error;
};

class IHttpTransport {
 public:
  virtual ~IHttpTransport() = default;
  // Must not raise.
  virtual THttpResponse Get(const THttpRequest& aRequest) = 0;
};

class TCurlHttpTransport : public IHttpTransport {
 public:
  THttpResponse Get(const THttpRequest& aRequest) override;
};

// Answers from a table by address; an address not in it fails.
class TRecordingHttpTransport : public IHttpTransport {
 public:
  THttpResponse Get(const THttpRequest& aRequest) override {
    Requests.push_back(aRequest);
    auto it = Responses.find(aRequest.Url);
    return it != Responses.end() ? it->second : THttpResponse{};
  }
  std::vector<THttpRequest> Requests;
  std::map<String, THttpResponse> Responses;
};

IHttpTransport& Http();
void SetHttpTransport(IHttpTransport* aService);

}  // namespace quillary
