// Forward declarations of scriptlib's classes, for headers that name a type of a higher room.
#pragma once

namespace quillary {

class TvqCommunicator;
class TvqRelative;
class TvqCompilable;
class TvqStatement;
class TvqSyntaxError;
class TvqThrowAwayBin;
class TvqProgramCommunicator;
class TvqValue;
class TvqVariableValue;
class TvqProgram;
class TvqProgramCallValue;
class TvqSystemFunction;
class TvqEventHandler;
class TvqCodeModule;
class TvqProgramInfo;

}  // namespace quillary
