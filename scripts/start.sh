#!/usr/bin/env bash
# Sets everything up and starts the editor with the shipped default data.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cli="$here/build/src/cli/ranveko-cli"
key='\SoftWare\Ranveko\Ranveko_Spech'
# As an installer would: point the installation folder at the shipped data
# when the settings store has none yet.
if ! "$cli" settings get "$key" Path_BaseInstal >/dev/null 2>&1; then
  "$cli" settings set "$key" Path_BaseInstal string "$here/data/install/"
fi
exec "$here/build/src/app/ranveko-spech" "$@"
