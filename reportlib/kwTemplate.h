// Templates: the stored form of a report (a report template) and of a report module (a code file).
// Both are the platform's binary component stream of their root; loading one never renames the
// report or the module that it is read into.
//
// Problems met while loading are offered to LoadError: a handled problem lets loading go on, an
// unhandled one makes the caller raise ETemplateLoadError.
#pragma once

#include "core/corelib.h"

namespace quillary {

class TkwCustomReport;
class TkwReportModule;

// Sender is the template; aReader is nil when the problem is not the stream's.
using TkwTemplateLoadErrorEvent =
    Method<void(TObject* Sender, TReader* aReader, const String& aMessage, bool& aHandled)>;

class TkwTemplate : public TPersistent {
  QUILLARY_CLASS(TkwTemplate, TPersistent)
 public:
  const String& DefaultFileExt() const { return FDefaultFileExt; }
  void SetDefaultFileExt(const String& aValue) { FDefaultFileExt = aValue; }
  const String& FileFilter() const { return FFileFilter; }
  void SetFileFilter(const String& aValue) { FFileFilter = aValue; }
  TkwTemplateLoadErrorEvent OnLoadError() const { return FOnLoadError; }
  void SetOnLoadError(TkwTemplateLoadErrorEvent aValue) { FOnLoadError = aValue; }

  // Offers the problem to OnLoadError; answers whether it was handled.
  virtual bool LoadError(TReader* aReader, const String& aMessage);

  // A stream that cannot be read raises ETemplateLoadError unless LoadError handles it.
  virtual void LoadFromStream(TStream* aStream) = 0;
  virtual void SaveToStream(TStream* aStream) = 0;
  void LoadFromFile(const String& aFileName);
  // Written through a temporary file, so that a failed save keeps the old file.
  void SaveToFile(const String& aFileName);

 protected:
  TkwTemplate() = default;
  ~TkwTemplate() override = default;

  // Reads the component stream at aStream's position into aRoot, which keeps its name.
  void ReadRoot(TStream* aStream, TComponent* aRoot);

 private:
  String FDefaultFileExt;
  String FFileFilter;
  TkwTemplateLoadErrorEvent FOnLoadError;
};

// A report's template. Loading clears the report first (NewReport reaches its modules) and marks
// the report and its modules with kwpcTemplateLoading until the load has ended.
class TkwReportTemplate : public TkwTemplate {
  QUILLARY_CLASS(TkwReportTemplate, TkwTemplate)
 public:
  TkwReportTemplate() = default;
  TkwCustomReport* Report() const { return FReport; }
  void LoadFromStream(TStream* aStream) override;
  void SaveToStream(TStream* aStream) override;

 protected:
  ~TkwReportTemplate() override = default;

 private:
  friend class TkwCustomReport;
  TkwCustomReport* FReport = nullptr;
};

// A module's template: its code file. Loading reads the file into the module and then calls
// LoadCallback.
class TkwReportModuleTemplate : public TkwTemplate {
  QUILLARY_CLASS(TkwReportModuleTemplate, TkwTemplate)
 public:
  TkwReportModuleTemplate() = default;
  TkwCustomReport* Report() const;
  TkwReportModule* Module() const { return FModule; }
  // Runs after a code file was read into aComponent (the module); empty here.
  virtual void LoadCallback(TComponent* aComponent) {}
  void LoadFromStream(TStream* aStream) override;
  void SaveToStream(TStream* aStream) override;

 protected:
  ~TkwReportModuleTemplate() override = default;

 private:
  friend class TkwReportModule;
  TkwReportModule* FModule = nullptr;
};

}  // namespace quillary
