// Exception classes of the platform.
//
// Every error the platform or the library raises is a C++ exception rooted at
// plat::Exception. An exception carries its message text, a help context and
// its class name (the exception handler of the library logs the class name, so
// each class reports its own). The classic subclasses keep their names; new
// ones are declared with KIV_DECLARE_EXCEPTION, which inherits the base
// constructors and reports the class name.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace plat {

class Exception : public std::exception {
public:
  Exception() = default;
  explicit Exception(std::string message, int32_t helpContext = 0);

  const std::string& Message() const { return fMessage; }
  void SetMessage(std::string message) { fMessage = std::move(message); }
  int32_t HelpContext() const { return fHelpContext; }
  void SetHelpContext(int32_t value) { fHelpContext = value; }

  // Name of the most derived exception class ("EConvertError", ...).
  virtual const char* ClassName() const { return "Exception"; }
  // True for this class and every class derived from it, by class name.
  bool InheritsFrom(const char* className) const;
  const char* what() const noexcept override { return fMessage.c_str(); }

protected:
  // Name of the base class, walked by InheritsFrom.
  virtual const char* ParentClassName(int depth) const;

private:
  std::string fMessage;
  int32_t fHelpContext = 0;
};

}  // namespace plat

// Declares exception class `Name` derived from `Base` with the base's
// constructors and its own class name.
#define KIV_DECLARE_EXCEPTION(Name, Base)                                        \
  class Name : public Base {                                                     \
  public:                                                                        \
    using Base::Base;                                                            \
    const char* ClassName() const override { return #Name; }                     \
                                                                                 \
  protected:                                                                     \
    const char* ParentClassName(int depth) const override {                      \
      return depth == 0 ? #Name : Base::ParentClassName(depth - 1);              \
    }                                                                            \
  }

namespace plat {

// Silent exception: the application's handler ignores it (see Abort()).
KIV_DECLARE_EXCEPTION(EAbort, Exception);
KIV_DECLARE_EXCEPTION(EConvertError, Exception);
KIV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KIV_DECLARE_EXCEPTION(EInvalidCast, Exception);
KIV_DECLARE_EXCEPTION(EComponentError, Exception);
KIV_DECLARE_EXCEPTION(EClassNotFound, Exception);  // classic: derives from EFilerError
KIV_DECLARE_EXCEPTION(EPropertyError, Exception);
KIV_DECLARE_EXCEPTION(EStreamError, Exception);
KIV_DECLARE_EXCEPTION(EFilerError, EStreamError);
KIV_DECLARE_EXCEPTION(EReadError, EFilerError);
KIV_DECLARE_EXCEPTION(EWriteError, EFilerError);
KIV_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
KIV_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KIV_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KIV_DECLARE_EXCEPTION(EListError, Exception);
KIV_DECLARE_EXCEPTION(EStringListError, Exception);
KIV_DECLARE_EXCEPTION(EResNotFound, Exception);
KIV_DECLARE_EXCEPTION(EOutOfResources, Exception);
KIV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KIV_DECLARE_EXCEPTION(EExternal, Exception);
KIV_DECLARE_EXCEPTION(EIntError, EExternal);
KIV_DECLARE_EXCEPTION(EDivByZero, EIntError);
KIV_DECLARE_EXCEPTION(ERangeError, EIntError);
KIV_DECLARE_EXCEPTION(EIntOverflow, EIntError);
KIV_DECLARE_EXCEPTION(EMathError, EExternal);
KIV_DECLARE_EXCEPTION(EInvalidOp, EMathError);
KIV_DECLARE_EXCEPTION(EZeroDivide, EMathError);
KIV_DECLARE_EXCEPTION(EOverflow, EMathError);
KIV_DECLARE_EXCEPTION(EVariantError, Exception);
KIV_DECLARE_EXCEPTION(EOSError, Exception);
KIV_DECLARE_EXCEPTION(EPackageError, Exception);

// Input/output failure with the system error code that caused it.
class EInOutError : public Exception {
public:
  EInOutError(std::string message, int errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const override { return "EInOutError"; }
  int ErrorCode = 0;

protected:
  const char* ParentClassName(int depth) const override {
    return depth == 0 ? "EInOutError" : Exception::ParentClassName(depth - 1);
  }
};

// Raises the silent EAbort ("Operation aborted").
[[noreturn]] void Abort();

// Text of a system error number (errno), for messages.
std::string SysErrorMessage(int errorCode);

// Raises EOSError for the last system error (errno) with `what` in front.
[[noreturn]] void RaiseLastOSError(const std::string& what);

}  // namespace plat
