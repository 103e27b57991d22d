#!/usr/bin/env bash
# Fails when a file of the library or of orbilog-decode includes a platform
# header outside the files that exist for it (*Posix.* and *Win32.*), so that
# both keep building for Linux and Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
headers='unistd|fcntl|sys/[a-z_/]+|windows|winbase|winnt|io|direct|shellapi|shlobj|pthread|dirent|poll|termios|dlfcn|spawn|syslog|netinet/[a-z_]+|arpa/[a-z_]+|mach/[a-z_]+'
found=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($headers)\.h[>\"]" \
  --include='*.cpp' --include='*.h' -r telemetry output archive modem merge cli | grep -vE '^[^:]*(Posix|Win32)\.(cpp|h):' || true)
if [ -n "$found" ]; then
  echo "platform headers outside the *Posix.* and *Win32.* files:"
  echo "$found"
  exit 1
fi
