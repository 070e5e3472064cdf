# shellcheck shell=bash
# Sourced by tools/run-tests and tools/run-example: makes sure Debian packages are installed.
# ovel_require_packages <script name> <package...>: installs the missing ones when run as root
# (non-interactive); otherwise names them and returns 1. Everything it prints goes to standard error,
# so that a command's standard output carries only its results.
ovel_require_packages() {
  local script="$1"
  shift
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >&2
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
  else
    echo "$script: missing Debian packages: ${missing[*]} (install them with: sudo apt-get install ${missing[*]})" >&2
    return 1
  fi
}
