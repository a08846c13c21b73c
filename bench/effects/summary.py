#!/usr/bin/env python3
"""Summarises a tavolin_effects_bench JSON report: slowest ten, median and memcpy per size."""
import json
import statistics
import sys



def main(path):
    with open(path) as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name, size = b["name"].rsplit("/", 1)
        ms = b["cpu_time"] if b["time_unit"] == "ms" else b["cpu_time"] / 1e6
        times.setdefault(size, {})[name] = ms
    for size, entries in times.items():
        copy_ms = entries.pop("memcpy")
        effects = sorted(entries.items(), key=lambda kv: kv[1], reverse=True)
        fps = [1000.0 / ms for _, ms in effects]
        print(f"== {size}: memcpy of one frame {copy_ms:.3f} ms ({1000.0 / copy_ms:.0f}/s)")
        print(f"   median effect {statistics.median(fps):.0f} frames/s, "
              f"slowest {fps[0]:.0f} frames/s, fastest {fps[-1]:.0f} frames/s")
        print("   slowest ten (frames/s, x memcpy):")
        for name, ms in effects[:10]:
            print(f"     {name:12s} {1000.0 / ms:7.0f}  {ms / copy_ms:5.1f}x")
        over = [name for name, ms in effects if ms > 10 * copy_ms]
        print(f"   effects over 10x memcpy: {', '.join(over) if over else 'none'}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "effects-bench.json")
