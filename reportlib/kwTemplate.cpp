#include "reportlib/kwTemplate.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "reportlib/kwReport.h"
#include "reportlib/kwReportModule.h"

namespace quillary {

namespace {

// The stream from aStream's position with the root's stored name replaced by aName, so that the
// reader does not rename the component it reads into. A header that does not have the expected
// shape is handed on unchanged; the reader reports what is wrong with it.
TBytes WithRootName(TStream* aStream, const String& aName) {
  TBytes bytes(static_cast<size_t>(std::max<Int64>(0, aStream->Size() - aStream->Position())));
  if (!bytes.empty()) aStream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  size_t pos = 4;  // signature
  if (bytes.size() < pos + 1 || bytes[0] != 'T' || bytes[1] != 'P' || bytes[2] != 'F' || bytes[3] != '0')
    return bytes;
  if ((bytes[pos] & 0xF0) == 0xF0) {
    if (bytes[pos] & (1 << ffChildPos)) return bytes;
    ++pos;
  }
  if (pos >= bytes.size()) return bytes;
  pos += 1 + bytes[pos];  // class name
  if (pos >= bytes.size() || pos + 1 + bytes[pos] > bytes.size()) return bytes;
  const std::string name = UTF8Encode(aName);
  if (name.size() > 255) return bytes;
  TBytes result(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
  result.push_back(static_cast<Byte>(name.size()));
  result.insert(result.end(), name.begin(), name.end());
  result.insert(result.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos + 1 + bytes[pos]), bytes.end());
  return result;
}

}  // namespace

bool TkwTemplate::LoadError(TReader* aReader, const String& aMessage) {
  bool handled = false;
  if (FOnLoadError) FOnLoadError(this, aReader, aMessage, handled);
  return handled;
}

void TkwTemplate::ReadRoot(TStream* aStream, TComponent* aRoot) {
  const TBytes bytes = WithRootName(aStream, aRoot->Name());
  TMemoryStream patched;
  if (!bytes.empty()) patched.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  patched.SetPosition(0);
  try {
    TReader reader(&patched, 4096);
    reader.ReadRootComponent(aRoot);
  } catch (const EFilerError& e) {
    if (!LoadError(nullptr, e.Message())) throw ETemplateLoadError(e.Message());
  }
}

void TkwTemplate::LoadFromFile(const String& aFileName) {
  TFileStream file(aFileName, fmOpenRead);
  LoadFromStream(&file);
}

void TkwTemplate::SaveToFile(const String& aFileName) {
  const String temporary = aFileName + u".~tmp";
  try {
    TFileStream file(temporary, fmCreate);
    SaveToStream(&file);
  } catch (...) {
    std::remove(UTF8Encode(temporary).c_str());
    throw;
  }
  if (std::rename(UTF8Encode(temporary).c_str(), UTF8Encode(aFileName).c_str()) != 0) {
    std::remove(UTF8Encode(temporary).c_str());
    throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, String(u"The file could not be replaced.")});
  }
}

// TkwReportTemplate

void TkwReportTemplate::LoadFromStream(TStream* aStream) {
  TkwCustomReport* report = FReport;
  const TkwDesignStates loading{kwpcTemplateLoading};
  auto modules = [report] {
    std::vector<TkwReportModule*> list;
    for (Integer i = 0; i < report->GetChildCount(); ++i)
      if (Is<TkwReportModule>(report->GetChildForIndex(i)))
        list.push_back(static_cast<TkwReportModule*>(report->GetChildForIndex(i)));
    return list;
  };
  report->DSInclude(loading);
  for (TkwReportModule* m : modules()) m->DSInclude(loading);
  // Every module leaves the loading state, also when one of them fails at it (a module that is
  // freed meanwhile is passed over); the first failure is raised afterwards.
  auto end = [&] {
    report->DSExclude(loading);
    std::exception_ptr error;
    for (TkwReportModule* m : modules()) {
      if (report->IndexOfChild(m) < 0) continue;
      try {
        m->DSExclude(loading);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
  };
  try {
    report->New();
    ReadRoot(aStream, report);
  } catch (...) {
    end();
    throw;
  }
  end();
}

void TkwReportTemplate::SaveToStream(TStream* aStream) {
  TWriter writer(aStream, 4096);
  writer.WriteRootComponent(FReport);
}

// TkwReportModuleTemplate

TkwCustomReport* TkwReportModuleTemplate::Report() const {
  return FModule ? FModule->Report() : nullptr;
}

void TkwReportModuleTemplate::LoadFromStream(TStream* aStream) {
  ReadRoot(aStream, FModule);
  LoadCallback(FModule);
}

void TkwReportModuleTemplate::SaveToStream(TStream* aStream) {
  TWriter writer(aStream, 4096);
  writer.WriteRootComponent(FModule);
}

}  // namespace quillary
