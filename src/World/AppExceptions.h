// The application's handler of exceptions that nothing else caught. Code that must not let
// an exception cross the event loop (timer events, queued calls, thread entries) catches it
// and hands it here.
//
// The default handling drops the silent abort (EAbort), logs every other exception with
// OutputDebugStr (category 0) as "Exception <class>: <message>" and reports its message to
// the user through the message bus (TErrorDialogMessage). A handler installed in its place
// (the log destination of CodeSiteInit does so) may pass exceptions on to the one before it.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace kyx {

using TExceptionEvent = std::function<void(const std::exception& E)>;

// Installs Handler in place of the current one (an empty function restores the default
// handling) and returns the one it replaces.
TExceptionEvent SetApplicationExceptionHandler(TExceptionEvent Handler);
// Hands E to the installed handler. Never raises: what the handler raises is logged.
void ApplicationHandleException(const std::exception& E) noexcept;
// Inside a catch block: hands the exception being handled on (an exception of another type
// as an Exception "Unknown exception").
void HandleCurrentException() noexcept;
// The default handling described above.
void DefaultHandleException(const std::exception& E) noexcept;

// Inside a catch block: "<class>: <message>" of the exception being handled, "Unknown
// exception" for one of another type. Never raises.
QString CurrentExceptionText() noexcept;

// The class name of an exception for logs: Exception::ClassName, else "std::exception".
QString ExceptionClassName(const std::exception& E);
// Its message: Exception::Message, else what().
QString ExceptionMessage(const std::exception& E);

}  // namespace kyx
