// The object model: class references (MetaClass), the root class TObject with its two-phase
// lifetime, and the process-wide registry of classes by name.
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/base/types.h"

namespace quillary {

class TObject;
class TComponent;
struct TPublishedTable;
template <class C>
class TPublisher;

// A class reference. One immutable instance per class, reached through T::StaticClass(). Class
// references are never destroyed, so units may still use them while the libraries shut down.
class MetaClass {
 public:
  using Factory = TObject* (*)();
  // The virtual constructor of components: a new instance owned by aOwner.
  using ComponentFactory = TComponent* (*)(TComponent* aOwner);
  // Adds the class's own published members to its table (the ancestors' are already there).
  using PublishProc = void (*)(TPublishedTable& aTable);

  MetaClass(String name, const MetaClass* parent, Factory factory,
            ComponentFactory componentFactory = nullptr, PublishProc publish = nullptr);
  MetaClass(const MetaClass&) = delete;
  MetaClass& operator=(const MetaClass&) = delete;
  ~MetaClass();

  const String& ClassName() const { return FName; }
  const MetaClass* ClassParent() const { return FParent; }
  // True when this class is aClass or descends from it.
  bool InheritsFrom(const MetaClass& aClass) const;
  bool InheritsFrom(const MetaClass* aClass) const { return aClass && InheritsFrom(*aClass); }
  // Whether the class can be created without arguments.
  bool CanCreate() const { return FFactory != nullptr; }
  // A new instance with AfterConstruction run; raises EAbstractError for a class that cannot be created.
  TObject* Create() const;
  // Whether the class has the component constructor.
  bool CanCreateComponent() const { return FComponentFactory != nullptr; }
  // A new component owned by aOwner (nil for none); raises EAbstractError for a class without the
  // component constructor.
  TComponent* Create(TComponent* aOwner) const;
  // The published members, ancestors' first in declaration order; built on first use.
  const TPublishedTable& Published() const;

 private:
  String FName;
  const MetaClass* FParent;
  Factory FFactory;
  ComponentFactory FComponentFactory;
  PublishProc FPublish;
  mutable std::once_flag FPublishedOnce;
  mutable std::unique_ptr<TPublishedTable> FPublished;
};

using TClass = const MetaClass*;

// Declares the class reference of a class. Put it first in the class body:
//   class TkwFoo : public TkwBar { QUILLARY_CLASS(TkwFoo, TkwBar) ... };
#define QUILLARY_CLASS_NAMED(Self, Parent, Name)                                                      \
 public:                                                                                              \
  using inherited = Parent;                                                                           \
  using QuillaryThis = Self;                                                                          \
  static const ::quillary::MetaClass& StaticClass() {                                                 \
    static const ::quillary::MetaClass& meta =                                                        \
        *new ::quillary::MetaClass(Name, &Parent::StaticClass(), Self::QuillaryFactory(),             \
                                   Self::QuillaryComponentFactory(), Self::QuillaryPublishProc());    \
    return meta;                                                                                      \
  }                                                                                                   \
  const ::quillary::MetaClass& ClassType() const override {                                           \
    return StaticClass();                                                                             \
  }                                                                                                   \
                                                                                                      \
 private:                                                                                             \
  template <class QuillarySelf = Self>                                                                \
  static ::quillary::MetaClass::Factory QuillaryFactory() {                                           \
    if constexpr (!std::is_abstract_v<QuillarySelf> && requires { new QuillarySelf(); })              \
      return []() -> ::quillary::TObject* { return ::quillary::detail::Finish(new QuillarySelf()); }; \
    else                                                                                              \
      return nullptr;                                                                                 \
  }                                                                                                   \
  template <class QuillarySelf = Self>                                                                \
  static ::quillary::MetaClass::ComponentFactory QuillaryComponentFactory() {                         \
    return ::quillary::detail::ComponentFactoryOf<QuillarySelf>();                                    \
  }                                                                                                   \
  template <class QuillarySelf = Self>                                                                \
  static ::quillary::MetaClass::PublishProc QuillaryPublishProc() {                                   \
    return ::quillary::detail::PublishProcOf<QuillarySelf>();                                         \
  }                                                                                                   \
                                                                                                      \
 public:

#define QUILLARY_CLASS(Self, Parent) QUILLARY_CLASS_NAMED(Self, Parent, u"" #Self)

// The root of every class.
//
// Lifetime has two phases. Free() first runs BeforeDestruction() while the whole object is alive
// (so overrides of descendants are reached), then deletes it. Objects are released with Free(),
// never with a bare delete. Construction work that calls virtual operations goes in
// AfterConstruction(), which MetaClass::Create and the library's factories call.
class TObject {
 public:
  TObject();

  static const MetaClass& StaticClass();
  virtual const MetaClass& ClassType() const { return StaticClass(); }

  const String& ClassName() const { return ClassType().ClassName(); }
  const MetaClass* ClassParent() const { return ClassType().ClassParent(); }
  bool InheritsFrom(const MetaClass& aClass) const { return ClassType().InheritsFrom(aClass); }
  bool InheritsFrom(const MetaClass* aClass) const { return ClassType().InheritsFrom(aClass); }

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Runs BeforeDestruction, then releases the object. An exception raised while destroying
  // reaches the caller after the memory is released.
  void Free();

 protected:
  TObject(const TObject& aOther);
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  // For a class whose objects are made and freed by the million and are never designated from
  // outside (a script's values and temporaries): its operator new calls KeepOutOfLiveSet(block),
  // its constructor asks KeptOutOfLiveSet() (true once, for the object built in that block) and
  // remembers the answer, and its destructor calls LeaveLiveSetAlone() for such an object, so
  // neither end pays for the live set. IsLiveObject answers False for these objects.
  static void KeepOutOfLiveSet(const void* aBlock) noexcept;
  bool KeptOutOfLiveSet() const noexcept;
  void LeaveLiveSetAlone() const noexcept;

  // Lets a class with a protected destructor be held by std::unique_ptr<T, FreeDeleter>.
  friend struct FreeDeleter;
};

// Whether aObject is an object that has been constructed and not yet destroyed. Every TObject
// (but those a class keeps out, see KeepOutOfLiveSet) enters a process-wide set when it is made
// and leaves it when it is destroyed, so a reference
// that came from outside (a script, a number) can be checked before it is used. An address that a
// new object reuses counts as live again: the check guards memory, not identity.
bool IsLiveObject(const void* aObject);

// Null-safe release.
inline void Free(TObject* aObject) {
  if (aObject) aObject->Free();
}

template <class T>
void FreeAndNil(T*& aObject) {
  T* p = aObject;
  aObject = nullptr;
  if (p) p->Free();
}

struct FreeDeleter {
  void operator()(TObject* p) const {
    if (p) p->Free();
  }
};

// An owning pointer that releases through Free().
template <class T>
using TOwned = std::unique_ptr<T, FreeDeleter>;

// An object whose AfterConstruction fails is released again before the failure goes on.
template <class T, class... Args>
TOwned<T> MakeOwned(Args&&... args) {
  TOwned<T> p(new T(std::forward<Args>(args)...));
  p->AfterConstruction();
  return p;
}

namespace detail {
// Runs AfterConstruction; an object whose construction fails there is released again.
template <class T>
T* Finish(T* p) {
  try {
    p->AfterConstruction();
  } catch (...) {
    p->Free();
    throw;
  }
  return p;
}

template <class T>
MetaClass::ComponentFactory ComponentFactoryOf() {
  if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                requires(TComponent * owner) { new T(owner); })
    return [](TComponent* aOwner) -> TComponent* { return Finish(new T(aOwner)); };
  else
    return nullptr;
}

// The class's own published block, when it declares one (an inherited block does not count).
template <class T>
MetaClass::PublishProc PublishProcOf() {
  if constexpr (requires { static_cast<void (*)(TPublisher<T>&)>(&T::QuillaryPublish); })
    return [](TPublishedTable& aTable) {
      TPublisher<T> publisher(aTable);
      T::QuillaryPublish(publisher);
    };
  else
    return nullptr;
}
}  // namespace detail

// Creates a T with the given constructor arguments and runs AfterConstruction.
template <class T, class... Args>
T* NewObject(Args&&... args) {
  return detail::Finish(new T(std::forward<Args>(args)...));
}

// "is": aObject is not null and its class is T or descends from T.
template <class T>
bool Is(const TObject* aObject) {
  return aObject && aObject->InheritsFrom(T::StaticClass());
}

// "as": raises EInvalidCast when aObject is not null and not a T.
[[noreturn]] void RaiseInvalidCast();
template <class T>
T* As(TObject* aObject) {
  if (!aObject) return nullptr;
  if (!aObject->InheritsFrom(T::StaticClass())) RaiseInvalidCast();
  return static_cast<T*>(aObject);
}
template <class T>
const T* As(const TObject* aObject) {
  return As<T>(const_cast<TObject*>(aObject));
}

// The process-wide class registry used by streaming and the type bridge. Names compare with ASCII
// letters folded.
void RegisterClass(const MetaClass& aClass);
void RegisterClasses(std::initializer_list<const MetaClass*> aClasses);
void UnRegisterClass(const MetaClass& aClass);
TClass GetClass(std::u16string_view aClassName);             // nullptr when not registered
const MetaClass& FindClass(std::u16string_view aClassName);  // raises EClassNotFound

}  // namespace quillary
