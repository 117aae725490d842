// The help service: the viewers of HTML help files and of the application's help. The headless
// default shows nothing and answers false; a host puts in its own, tests put in the recording fake.
#pragma once

#include <vector>

#include "platform/base/types.h"

namespace quillary {

// HTML help commands.
inline constexpr Integer HH_DISPLAY_TOC = 1;
inline constexpr Integer HH_DISPLAY_INDEX = 2;
inline constexpr Integer HH_KEYWORD_LOOKUP = 13;
// Application help commands.
inline constexpr Word HELP_FINDER = 11;
inline constexpr Word HELP_PARTIALKEY = 0x105;

// What a keyword look-up asks for.
struct THHAKLink {
  Integer cbStruct = 32;
  bool fReserved = false;
  String pszKeywords;
  String pszUrl;
  String pszMsgText;
  String pszMsgTitle;
  String pszWindow;
  bool fIndexOnFail = false;
};

struct THtmlHelpRequest {
  String HelpFile;
  Integer Command = 0;
  String Keyword;  // HH_DISPLAY_INDEX
  THHAKLink Link;  // HH_KEYWORD_LOOKUP
};

struct TAppHelpRequest {
  String HelpFile;  // the application's help file at the time of the call
  Word Command = 0;
  String Keyword;  // HELP_PARTIALKEY
};

class IHelpService {
 public:
  virtual ~IHelpService() = default;
  virtual bool HtmlHelp(const THtmlHelpRequest& aRequest) = 0;
  virtual bool AppHelp(const TAppHelpRequest& aRequest) = 0;
};

class TDefaultHelpService : public IHelpService {
 public:
  bool HtmlHelp(const THtmlHelpRequest&) override { return false; }
  bool AppHelp(const TAppHelpRequest&) override { return false; }
};

class TRecordingHelpService : public IHelpService {
 public:
  bool HtmlHelp(const THtmlHelpRequest& aRequest) override {
    HtmlRequests.push_back(aRequest);
    return true;
  }
  bool AppHelp(const TAppHelpRequest& aRequest) override {
    AppRequests.push_back(aRequest);
    return true;
  }
  std::vector<THtmlHelpRequest> HtmlRequests;
  std::vector<TAppHelpRequest> AppRequests;
};

IHelpService& Help();
void SetHelpService(IHelpService* aService);

// The application's help file (the application object's HelpFile).
String ApplicationHelpFile();
void SetApplicationHelpFile(const String& aFileName);

}  // namespace quillary
