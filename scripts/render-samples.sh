#!/usr/bin/env bash
# Renders the bundled sample pair through both effects with the stand-in host
# tool: build/samples/source.png and reference.png (drawn by sample_scene),
# then varnholt.png and quenlor.png. Needs the native build.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/native/bin
samples=build/samples
mkdir -p "$samples"
"$bin/sample_scene" "$samples"
for effect in Varnholt Quenlor; do
  "$bin/render_frame" --module "build/native/plugins/$effect.so" \
    --source "$samples/source.png" --reference "$samples/reference.png" \
    --output "$samples/${effect,,}.png"
done
echo "Samples rendered into $samples/"
