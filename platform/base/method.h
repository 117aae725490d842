// Method pointers: an instance and the code of one of its member functions. Two method pointers
// are equal when both code and instance are equal. TMethod is the type-erased form used by
// published method properties and streaming.
//
//   Method<void(TObject*)> onClick = MakeMethod<&TForm::ButtonClick>(form);
//   if (onClick) onClick(sender);
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace quillary {

struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

template <class Sig>
class Method;

template <class R, class... A>
class Method<R(A...)> {
 public:
  using Thunk = R (*)(void*, A...);

  Method() = default;
  Method(std::nullptr_t) {}
  Method(void* aData, Thunk aCode) : FData(aData), FCode(aCode) {}

  // Binds member function M of aInstance.
  template <auto M, class C>
  static Method Bind(C* aInstance) {
    return Method(const_cast<void*>(static_cast<const void*>(aInstance)), &Invoke<M, C>);
  }

  explicit operator bool() const { return FCode != nullptr; }
  R operator()(A... args) const { return FCode(FData, std::forward<A>(args)...); }

  void* Data() const { return FData; }
  Thunk Code() const { return FCode; }

  TMethod AsTMethod() const { return TMethod{reinterpret_cast<void*>(FCode), FData}; }
  static Method FromTMethod(const TMethod& m) { return Method(m.Data, reinterpret_cast<Thunk>(m.Code)); }

  friend bool operator==(const Method& a, const Method& b) { return a.FCode == b.FCode && a.FData == b.FData; }
  friend bool operator==(const Method& a, std::nullptr_t) { return !a.FCode; }

 private:
  template <auto M, class C>
  static R Invoke(void* self, A... args) {
    return (static_cast<C*>(self)->*M)(std::forward<A>(args)...);
  }

  void* FData = nullptr;
  Thunk FCode = nullptr;
};

namespace detail {
template <class T>
struct MemberSig;
template <class C, class R, class... A>
struct MemberSig<R (C::*)(A...)> {
  using Sig = R(A...);
};
template <class C, class R, class... A>
struct MemberSig<R (C::*)(A...) const> {
  using Sig = R(A...);
};
}  // namespace detail

template <auto M, class C>
auto MakeMethod(C* aInstance) {
  using Sig = typename detail::MemberSig<decltype(M)>::Sig;
  return Method<Sig>::template Bind<M, C>(aInstance);
}

class TObject;
using TNotifyEvent = Method<void(TObject* Sender)>;

}  // namespace quillary
