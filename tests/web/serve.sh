#!/usr/bin/env bash
# The viewer's web server (tools/web/serve.mjs) under node's test runner.
set -euo pipefail
node --test "$(dirname "$0")/serve_test.mjs"
