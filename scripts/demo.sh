#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the client and the test
# application server, starts the server with its demo application on a free
# loopback port and starts vuro-client logged in to it. Closing the client
# stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build --target vuro-client vuro-testserver

if [ -z "${DISPLAY:-}" ]; then
    echo "There is no display (DISPLAY is not set): the client needs an X server." >&2
    echo "To run it on a virtual one: xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/demo.sh" >&2
    exit 1
fi

work=$(mktemp -d)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The demo's tables are kept between runs, so edits survive a restart;
# VURO_DEMO_RESET=1 starts them afresh from the fixture.
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/vuro-demo"
mkdir -p "$data_dir"
reset=()
[ "${VURO_DEMO_RESET:-0}" = 1 ] && reset=(--data-reset)
build/tools/testserver/vuro-testserver --port 0 --fixtures tests/fixtures/testserver/demo \
    --data "$data_dir/demo.db" "${reset[@]}" >"$work/server.out" &
server_pid=$!
port=
for _ in $(seq 100); do
    port=$(awk '$1 == "PORT" { print $2 }' "$work/server.out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "The test server did not start." >&2
    exit 1
fi
echo "Test server with the demo application on 127.0.0.1:$port (user admin, password admin)."
# The password is taken from the argument and wiped from the process list.
SDL_VIDEODRIVER=x11 build/src/thinclient/vuro-client "-s127.0.0.1:$port" -ndemo -uadmin -xadmin
