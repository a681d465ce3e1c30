# Sourced by the scripts that take pictures of real windows: Wine with its x11 graphics driver
# on a virtual X server (Xvfb), in a prefix of the pictures' own (never the tests' headless
# one), and the screen photographed with ImageMagick.
#   kw_pictures_start WIDTHxHEIGHT   installs what is missing, makes the prefix on first use,
#                                    starts the X server and a Wine server for it; both are
#                                    stopped when the sourcing script exits
#   kw_picture FILE [WIDTH HEIGHT LEFT TOP]
#                                    the screen, or that rectangle of it, as a PNG file; the
#                                    file appears whole, once it is written
# Afterwards WINEPREFIX names the prefix and DISPLAY the X server.

kw_pictures_prefix="$PWD/build/screenshots/wineprefix"

kw_pictures_start() {
  local screen=$1
  ./scripts/bootstrap.sh x11-utils imagemagick fonts-wine
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  export WINEPREFIX="$kw_pictures_prefix"
  if [ ! -f "$WINEPREFIX/.kw-ready" ]; then
    echo "Making the pictures' Wine prefix (the first run only: about 10 s and 700 MB): $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
    # No window manager runs on the bare X server: Wine draws the system's frames itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    # The system colours of Windows 10, which the dialogs' borders and faces come from, in
    # place of Wine's own scheme.
    while read -r name value; do
      wine reg add 'HKCU\Control Panel\Colors' /v "$name" /d "$value" /f >/dev/null 2>&1
    done <<'COLORS'
ActiveBorder 180 180 180
ButtonFace 240 240 240
ButtonText 0 0 0
GrayText 109 109 109
Window 255 255 255
WindowText 0 0 0
COLORS
    wineserver -w
    touch "$WINEPREFIX/.kw-ready"
  fi

  kw_pictures_display=":$((90 + RANDOM % 9))"
  Xvfb "$kw_pictures_display" -screen 0 "${screen}x24" -nolisten tcp -nocursor >/dev/null 2>&1 &
  kw_pictures_xvfb=$!
  trap kw_pictures_stop EXIT
  export DISPLAY="$kw_pictures_display"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
  kw_pictures_server=yes
}

kw_pictures_stop() {
  [ -n "${kw_pictures_server:-}" ] && wineserver -k >/dev/null 2>&1 || true
  kill "$kw_pictures_xvfb" 2>/dev/null || true
  wait "$kw_pictures_xvfb" 2>/dev/null || true
}

kw_picture() {
  local file=$1 crop=()
  [ $# -ge 5 ] && crop=(-crop "${2}x${3}+${4}+${5}" +repage)
  # The X server draws what Wine has sent by then.
  sleep 0.7
  import -display "$kw_pictures_display" -window root "${crop[@]}" "$file.part.png"
  mv "$file.part.png" "$file"
}
