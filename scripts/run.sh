#!/usr/bin/env bash
# Sets up, builds and starts MoraPack; arguments go to the program. Without a display
# the program runs on Qt's offscreen platform (it then works its command line through
# and ends).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh" >&2
exec "$here/build/morapack" "$@"
