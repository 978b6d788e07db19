/*
 * Turns message texts into thrown exceptions; an encoding error given an empty message gets a
 * default text instead.
 */
#include "World/Kyx.Exceptions.h"

namespace kyx {

EUnsupportedTextEncoding::EUnsupportedTextEncoding(const QString& Msg)
    : Exception(Msg.isEmpty() ? QStringLiteral("Unsupported text encoding") : Msg) {}

void NotImplemented(const QString& Msg) {
  throw EKvToolsException(QStringLiteral("NotImplemented:") + Msg);
}

void Refuse(const QString& Msg) { throw EKvToolsException(Msg); }

}  // namespace kyx
