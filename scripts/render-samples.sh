#!/usr/bin/env bash
# Renders the bundled sample pair (docs/samples/source.png matched to
# reference.png, two photographs) through both effects with the stand-in host
# tool, Amount 100: build/samples/varnholt.png and quenlor.png. Needs the
# native modules and the tool.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/native/bin
samples=build/samples
mkdir -p "$samples"
for effect in Varnholt Quenlor; do
  "$bin/render_frame" --module "build/native/plugins/$effect.so" \
    --source docs/samples/source.png --reference docs/samples/reference.png \
    --output "$samples/${effect,,}.png"
done
echo "Samples rendered into $samples/"
