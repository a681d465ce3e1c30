#pragma once

#include <cstdint>
#include <memory>

#include "util/Exceptions.h"
#include "util/RegisteredSingleton.h"

// The few measures and colours of the Metro dialogs' look, from one process-wide styler
// object whose class the program names when it starts.
namespace kw::metro_ui {

// A colour as the dialogs' design states it: either red, green and blue in the low three
// bytes (0x00BBGGRR), or, with the system-colour mark in the high byte, the index of a
// system colour, resolved where it is painted.
using TColor = uint32_t;

inline constexpr TColor SystemColorMark = 0xFF000000;
// The system colour of active window borders (index 10) and of window backgrounds (index 5).
inline constexpr TColor clActiveBorder = SystemColorMark | 10;
inline constexpr TColor clWindow = SystemColorMark | 5;
// The background of the error panels.
inline constexpr TColor clCream = 0x00F0FBFF;

constexpr bool IsSystemColor(TColor AColor) { return (AColor & SystemColorMark) == SystemColorMark; }
constexpr int SystemColorIndex(TColor AColor) { return static_cast<int>(AColor & 0xFF); }

class TkwCustomMetroStyler {
 public:
  virtual ~TkwCustomMetroStyler() = default;

  // Pixels at 96 dots per inch: the dialogs' padding and the gap between their rows.
  virtual int ControlsMargin() const = 0;
  // The border of text boxes, the login list and the image box.
  virtual TColor ControlsBorderColor() const = 0;
  // The background of text boxes, the login list, its rows and the image box.
  virtual TColor EditColor() const = 0;
  // Points: text boxes, their cue texts, the account-name and error labels.
  virtual int EditFontSize() const = 0;
};

class TkwMetroStyler final : public TkwCustomMetroStyler {
 public:
  int ControlsMargin() const override { return 18; }
  TColor ControlsBorderColor() const override { return clActiveBorder; }
  TColor EditColor() const override { return clWindow; }
  int EditFontSize() const override { return 10; }
};

// Where the class is named and the instance kept: SetClass names it, Free ends the
// instance. Instance() raises "MetroStyler class not specified" while no class is named.
TRegisteredSingleton<TkwCustomMetroStyler, Exception>& MetroStylerClass();

// The process-wide styler, made on first use.
inline TkwCustomMetroStyler& MetroStyler() { return MetroStylerClass().Instance(); }

// Names TkwMetroStyler as the styler class, as the program's start-up does.
void RegisterKWMetroStyler();

}  // namespace kw::metro_ui
