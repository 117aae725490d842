// The talvo command: runs a Talvo program file and shows what it shows (see talvo --help).
#include "examples/talvo/talvo_host.h"

int main(int argc, char** argv) {
  return quillary::RunTalvoCommand(argc, argv, {});
}
