#!/usr/bin/env bash
# The page's sound glue under node's test runner.
set -euo pipefail
node --test "$(dirname "$0")/audio_test.cjs"
