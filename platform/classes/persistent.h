// Persistent objects: assignment between objects and the hook through which component streams
// learn an object's unpublished stored data.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TFiler;
class TReader;
class TWriter;

class TPersistent : public TObject {
  QUILLARY_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object; the default asks Source to assign itself (AssignTo) and raises
  // EConvertError "Cannot assign a <source class> to a <this class>" when nothing knows how.
  virtual void Assign(TPersistent* Source);
  // The path that names this object to the designer and to streams.
  virtual String GetNamePath() const;

 protected:
  TPersistent() = default;
  ~TPersistent() override = default;

  virtual void AssignTo(TPersistent* Dest);
  // Streams call this to learn the object's unpublished stored data.
  virtual void DefineProperties(TFiler* Filer);
  virtual TPersistent* GetOwner() const { return nullptr; }

  friend class TFiler;
  friend class TReader;
  friend class TWriter;

 private:
  [[noreturn]] void AssignError(TPersistent* Source);
};

}  // namespace quillary
