#!/usr/bin/env bash
# The desktop program under load, offscreen: builds orbilog-bench-desktop
# (Release, build/bench-desktop/) and runs it on a generated 501-frame log of
# MB megabytes (default 20), next to orbilog-decode on the same file; then
# the chart of one channel while zooming and panning, and saved as PNG; then
# the history window on an archive of PASSES generated passes (default
# 1,000): opening it to the list, the first trend, a channel's trend over
# every pass, zoom or pan steps on it and the window resized; and a trend
# whose every pixel column runs the plot's height, resized.
#
#   bash scripts/bench-desktop.sh [--record] [MB] [PASSES]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
megabytes=${1:-20}
passes=${2:-1000}

build_for_bench --preset bench-desktop orbilog-bench-desktop orbilog-genlog orbilog-decode
log=$work/bench.raw
build/bench-desktop/bench/orbilog-genlog --size "$megabytes" "$log"
cat "$log" >/dev/null  # into the page cache
build/bench-desktop/bench/orbilog-genlog --passes "$passes" "$work/passes"
mapfile -t logs < <(find "$work/passes" -type f -name '*.raw' | sort)
build/bench-desktop/cli/orbilog-decode --sqlite "$work/archive.db" "${logs[@]}"
cat "$work/archive.db" >/dev/null

ORBILOG_BENCH_LOG=$log ORBILOG_BENCH_ARCHIVE=$work/archive.db QT_QPA_PLATFORM=offscreen build/bench-desktop/bench/orbilog-bench-desktop \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '^Benchmark|^-|_median' | tee "$work/out"
awk '/BM_WindowOpen.*_median/ { open = $2 } /BM_HeadlessDecode.*_median/ { decode = $2 }
     /BM_BareLoad.*_median/ { bare = $2 } /BM_ChartFill.*_median/ { fill = $2 }
     /BM_ChartZoomPan.*_median/ { zoom = $2 } /BM_ChartSavePng.*_median/ { png = $2 }
     /BM_HistoryOpenList.*_median/ { hopen = $2 } /BM_HistoryFirstTrend.*_median/ { hfirst = $2 }
     /BM_HistoryTrend.*_median/ { htrend = $2 } /BM_HistoryZoomPan.*_median/ { hzoom = $2 }
     /BM_HistoryResize.*_median/ { hresize = $2 } /BM_TrendResizeRestless.*_median/ { restless = $2 }
     END { printf "\nwindow Open / orbilog-decode: %.2f\nwindow Open / bare load:      %.2f\nchart fill:                   %.2f ms\n",
           open / decode, open / bare, fill
           printf "chart zoom or pan step:       %.2f ms (one 60 Hz frame: 16.7 ms)\nchart saved as PNG:           %.2f ms\n",
           zoom, png
           printf "history: archive opened to the list: %.1f ms (target 300)\nhistory: first trend (reads every stamp): %.1f ms\n", hopen, hfirst
           printf "history: trend of a channel, every pass: %.1f ms (target 100)\nhistory: zoom or pan step: %.1f ms (target 100)\n", htrend, hzoom
           printf "history: window resized: %.1f ms\nrestless trend resized: %.1f ms\n", hresize, restless }' "$work/out"
awk -v mb="$megabytes" -v passes="$passes" '/BM_WindowOpen.*_median/ { open = $2 } /BM_HeadlessDecode.*_median/ { decode = $2 }
     /BM_ChartFill.*_median/ { fill = $2 } /BM_ChartZoomPan.*_median/ { zoom = $2 } /BM_ChartSavePng.*_median/ { png = $2 }
     /BM_HistoryOpenList.*_median/ { hopen = $2 } /BM_HistoryFirstTrend.*_median/ { hfirst = $2 }
     /BM_HistoryTrend.*_median/ { htrend = $2 } /BM_HistoryZoomPan.*_median/ { hzoom = $2 }
     /BM_HistoryResize.*_median/ { hresize = $2 } /BM_TrendResizeRestless.*_median/ { restless = $2 }
     END {
       printf "Offscreen, medians of 5 repetitions.\n\n| measure | figure | target |\n|---|---|---|\n"
       printf "| File, Open of a %d MB 501-frame log, through to idle | %.0f ms: %.2f x `orbilog-decode` on it (%.0f ms) | |\n", mb, open, open / decode, decode
       printf "| a channel click filling the chart with 501 points, redraw included | %.1f ms | |\n", fill
       printf "| one zoom or pan step of that chart, redraw included | %.1f ms | one 60 Hz frame, 16.7 ms |\n", zoom
       printf "| Save Image of that chart as PNG | %.1f ms | |\n", png
       printf "| history window, %d-pass archive, opened to the pass list | %.0f ms | 300 ms |\n", passes, hopen
       printf "| the first trend, which reads every frame'"'"'s stamp once | %.0f ms | |\n", hfirst
       printf "| a channel'"'"'s trend over every pass read, thinned, drawn | %.0f ms | 100 ms |\n", htrend
       printf "| one zoom or pan step of that trend | %.0f ms | 100 ms |\n", hzoom
       printf "| the history window resized, trend and list laid out and drawn | %.0f ms | |\n", hresize
       printf "| a trend of 2,000 restless passes resized | %.0f ms | |\n", restless
     }' "$work/out" | record_figures bench-desktop
