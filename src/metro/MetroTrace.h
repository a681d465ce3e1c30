#pragma once

#include "trace/MetroTraceFilter.h"
#include "trace/TraceCall.h"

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
