// The file built-ins. Names may arrive with '\' separators from templates written elsewhere: both
// '/' and '\' delimit a path here.
#include "script/library/vqFunctionFile.h"

#include "platform/classes/streams.h"
#include "platform/os/file_system.h"

namespace quillary {

namespace {

// The index of the last path delimiter, or npos.
std::size_t LastDelimiter(const String& aFileName) {
  // Whichever separator comes last wins, so "a\b/c" gives 3.
  return aFileName.find_last_of(u"/\\");
}

}  // namespace

// An empty name is answered false before any path is converted or looked up.
void TvqDirectoryExistsFunction::ExecuteFunction(TvqParamList*) {
  const String name = Param<String>(0);
  SetResult(!name.empty() && IsDirectory(LocalFileName(name)));
}

void TvqFileExistsFunction::ExecuteFunction(TvqParamList*) {
  const String name = Param<String>(0);
  // The name is converted first, but the empty test still stands before both lookups. A directory
  // counts as existing and therefore has to be ruled out separately.
  const std::string local = LocalFileName(name);
  SetResult(!name.empty() && PathExists(local) && !IsDirectory(local));
}

void TvqExtractFileExtFunction::ExecuteFunction(TvqParamList*) {
  const String name = Param<String>(0);
  // Separators are searched together with the dot so that a dot in a folder name is not taken for
  // an extension: "dir.x/readme" stops at '/' and gives an empty text, while "a.tar.gz" gives
  // ".gz".
  const std::size_t dot = name.find_last_of(u"./\\");
  SetResult(dot == String::npos || name[dot] != u'.' ? String() : name.substr(dot));
}

void TvqExtractFileNameFunction::ExecuteFunction(TvqParamList*) {
  const String name = Param<String>(0);
  const std::size_t at = LastDelimiter(name);
  // A name that ends in a separator gives an empty text.
  SetResult(at == String::npos ? name : name.substr(at + 1));
}

void TvqExtractFilePathFunction::ExecuteFunction(TvqParamList*) {
  const String name = Param<String>(0);
  const std::size_t at = LastDelimiter(name);
  // The separator stays on the path, so path plus file name gives the original name again.
  SetResult(at == String::npos ? String() : name.substr(0, at + 1));
}

void vqAddFileFunctions() {
  TvqFunctionRegistry::AddFunction(u"DirectoryExists", TvqDirectoryExistsFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FileExists", TvqFileExistsFunction::Class());
  TvqFunctionRegistry::AddFunction(u"ExtractFileExt", TvqExtractFileExtFunction::Class());
  TvqFunctionRegistry::AddFunction(u"ExtractFileName", TvqExtractFileNameFunction::Class());
  TvqFunctionRegistry::AddFunction(u"ExtractFilePath", TvqExtractFilePathFunction::Class());
}

}  // namespace quillary
