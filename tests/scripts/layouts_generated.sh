#!/usr/bin/env bash
# The shipped board layouts are the generator's output: it is run into a
# fresh folder and must write data/layouts/ byte for byte. The contact sheet
# must still draw them.
# Usage: layouts_generated.sh <build dir> (the build dir is not used)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v python3 >/dev/null 2>&1; then
    echo "layouts_generated: python3 is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$source_dir/tools/layouts/make_layouts.py" "$work/layouts"
if ! diff -r "$source_dir/data/layouts" "$work/layouts" >"$work/diff"; then
    echo "layouts_generated: data/layouts differs from what tools/layouts/make_layouts.py writes:" >&2
    head -40 "$work/diff" >&2
    exit 1
fi
python3 "$source_dir/tools/layouts/contact_sheet.py" "$work/layouts" "$work/sheet.png"
if [ "$(head -c 8 "$work/sheet.png" | od -An -tx1 | tr -d ' ')" != "89504e470d0a1a0a" ]; then
    echo "layouts_generated: the contact sheet is no PNG" >&2
    exit 1
fi
echo "layouts_generated: all $(ls "$work/layouts" | wc -l) layouts match their generator"
