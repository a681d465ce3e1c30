#pragma once

#include <exception>
#include <string_view>

#include "trace/MetroTraceFilter.h"
#include "trace/TraceCall.h"
#include "util/Exceptions.h"

// Every trace of the agent's form detection: an etInfo event with the agent's identifier 911,
// the one the log file keeps.
#define KW_METRO_TRACE(AMessage, ...)                                           \
  KW_TRACE(::kw::trace::etInfo, ::kw::trace::TtsMetroTraceFilter::MetroEventID, \
           AMessage __VA_OPT__(, ) __VA_ARGS__)

// A bracket whose lines are given whole (string literals), for operations whose opening and
// closing lines are not "Name >>" and "Name <<".
#define KW_METRO_BRACKET(AVariable, AOpening, AClosing)                  \
  static ::kw::trace::TtsTraceSource* const kwBracketSource##AVariable = \
      ::kw::trace::CallSiteSource(::kw::trace::ProgramSourceName);       \
  ::kw::trace::TTraceBracket AVariable(kwBracketSource##AVariable,       \
                                       ::kw::trace::TtsMetroTraceFilter::MetroEventID, AOpening, AClosing)

namespace kw::trace {

// Traces the error being handled, as the agent does with every error it recovers from. Call
// it inside a catch block only.
inline void TraceCurrentException() noexcept {
  try {
    throw;
  } catch (const ::kw::Exception& error) {
    KW_METRO_TRACE(u"EXCEPTION !!!: %1", error.Message());
  } catch (const std::exception& error) {
    KW_METRO_TRACE(u"EXCEPTION !!!: %1", std::string_view(error.what()));
  } catch (...) {
    KW_METRO_TRACE(u"EXCEPTION !!!: %1", u"unknown error");
  }
}

}  // namespace kw::trace
