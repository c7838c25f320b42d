#!/usr/bin/env bash
# The README's commands on a machine that has only git: installs every missing Debian package (make among
# them; through sudo when not root), then runs make with the given targets, e.g. `./scripts/make.sh run`.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
exec make "$@"
