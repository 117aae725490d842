// The shell service: opening a file or an address with the program the desktop associates with
// it. The default starts programs from an argument vector, never through a command interpreter:
// "open" runs xdg-open with the name as its one argument, or, when parameters are given and the
// name is an executable file, that program with the parameters as its arguments. Tests put in the
// recording fake.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

struct TShellRequest {
  String Verb;
  String FileName;
  String Parameters;
  String Directory;
  Word ShowCmd = 0;
};

class IShellService {
 public:
  virtual ~IShellService() = default;
  // True when the program was started (for xdg-open: when it reported success).
  virtual bool Execute(const TShellRequest& aRequest) = 0;
};

class TDefaultShellService : public IShellService {
 public:
  bool Execute(const TShellRequest& aRequest) override;
  // The argument vector Execute starts; empty for a request it refuses (an unknown verb, an empty
  // name). A name starting with '-' is passed as "./-name", so no program takes it for an option.
  static std::vector<std::string> ArgumentsFor(const TShellRequest& aRequest);
};

class TRecordingShellService : public IShellService {
 public:
  bool Execute(const TShellRequest& aRequest) override {
    Requests.push_back(aRequest);
    return Result;
  }
  std::vector<TShellRequest> Requests;
  bool Result = true;
};

IShellService& Shell();
void SetShellService(IShellService* aService);

// Splits parameters into arguments: blanks separate, double quotes group (a quote inside is
// written twice or as \"). No other character is special.
std::vector<std::string> SplitParameters(const String& aParameters);

}  // namespace quillary
