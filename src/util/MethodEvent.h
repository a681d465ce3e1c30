#pragma once

#include <utility>

namespace kw {

// An event handler: a member function bound to an object. Two handlers are equal when they
// name the same member function of the same object, so that a handler can be found again
// to be removed. An empty handler compares equal to every other empty one.
//
//   auto handler = TMethodEvent<TtsCustomMessage&>::Bind<&TForm::ehFill>(this);
template <class... TArgs>
class TMethodEvent {
 public:
  TMethodEvent() = default;

  template <auto AMethod, class TObject>
  static TMethodEvent Bind(TObject* AObject) {
    TMethodEvent event;
    if (AObject) {
      event.FObject = AObject;
      // One invoker exists per member function, so its address identifies the routine.
      event.FInvoker = [](void* AThis, TArgs... AArgs) {
        (static_cast<TObject*>(AThis)->*AMethod)(std::forward<TArgs>(AArgs)...);
      };
    }
    return event;
  }

  using TInvoker = void (*)(void*, TArgs...);

  explicit operator bool() const { return FInvoker != nullptr; }

  void operator()(TArgs... AArgs) const { FInvoker(FObject, std::forward<TArgs>(AArgs)...); }

  friend bool operator==(const TMethodEvent&, const TMethodEvent&) = default;

  // What the handler is made of, for a holder that keeps handlers of several signatures
  // side by side: the object and the routine that calls the member function on it.
  void* Object() const { return FObject; }
  TInvoker Invoker() const { return FInvoker; }

 private:
  void* FObject = nullptr;
  TInvoker FInvoker = nullptr;
};

}  // namespace kw
