#!/usr/bin/env python3
"""Turns layer_bench's JSON results into the benchmark tables of docs/performance.md.

Usage: bench-table.py [--section no-table] RESULTS.json [RESULTS.json ...] DOC.md

--section no-table: the results of `make bench-no-table` (hostsim without a handle table); the
table goes between <!-- bench-no-table:start --> and <!-- bench-no-table:end --> instead.

Several result files are runs of the program one after another: each benchmark's fastest
repetition over all of them counts. On a shared machine the largest scene's times move from one
process to the next (where its memory landed), and noise only ever adds time.

Writes, between the lines <!-- bench:start --> and <!-- bench:end --> of DOC.md (created with
just those two lines when missing), the time per object of each action at each scene size and
the ratios the actions are held to: 1M over 100k for each (at most 12, or 15 without a handle
table: linear; the rows of ROW_LIMITS at most their own, shown beside them), Rebuild over SceneWalk at 1M (at most 3: near the floor), the table's heap per
member (at most 64 bytes) and the heap a move's undo record holds per moved object (at most 32
bytes). The rows of PER_STATE_LINE are measured against the number of layer states in the root
text, not the scene's size: each gets a line of its own below the table, its time per state line
and its largest count over the one before (at most its limit).
"""

import json
import sys
from pathlib import Path

# The section of the document each kind of run fills: its markers, the make target that regenerates it
# and what the first line says about how it was measured.
SECTIONS = {
    "default": ("bench", "make bench",
                "hostsim strict, with its handle table"),
    "no-table": ("bench-no-table", "make bench-no-table",
                 "hostsim strict and without a handle table (--no-handle-table: object_exists "
                 "searches the scene's tree from the world)"),
}

# Display order; anything else the program measured follows in its own order.
# The move and its undo and redo together, then the switches (hide, isolate, show all), then the
# selection (select a layer, the marks of the layers holding it).
ORDER = ["BM_SceneWalk", "BM_Rebuild", "BM_Refresh", "BM_MoveSelection", "BM_UndoMove", "BM_RedoMove",
         "BM_HideLayer", "BM_IsolateLayer", "BM_HideNoLayer", "BM_IsolateLayerNoLayer", "BM_ShowAll",
         "BM_RestoreState", "BM_IsolateSelection",
         "BM_SelectLayer", "BM_SelectionMarks", "BM_LockFilter",
         "BM_WriteAllMarkers", "BM_PurgeDead"]

TO_NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# The largest size over the one before: at most this, for linear growth. The host without a
# handle table answers more slowly once its tree outgrows the processor's cache, so it is held to
# a little more.
LINEAR_LIMITS = {"default": 12.0, "no-table": 15.0}
LINEAR_LIMIT = LINEAR_LIMITS["default"]
# Rows held to another limit than their table's, shown beside their ratio. The locked layers'
# filter, the restore of a layer state and the isolate of the selection's layers have been held
# to 15 from the start: the filter unselects scattered objects, one host call each, and its time
# at the largest size moves with where they lie in memory.
# The objects in no layer, hidden on their own or by an isolate, are held to 15 from the start too.
ROW_LIMITS = {"BM_LockFilter": 15.0, "BM_RestoreState": 15.0, "BM_IsolateSelection": 15.0,
              "BM_HideNoLayer": 15.0, "BM_IsolateLayerNoLayer": 15.0}
# Rows whose size is the number of state lines in the root text, with the limit on their largest
# count over the one before. Publishing the dialog's states on a selection change reads the root
# text once: linear, held to 15 as the filter above, its text spread over many pages.
PER_STATE_LINE = {"BM_PublishStates": 15.0}
FLOOR_LIMIT = 3.0
BYTES_LIMIT = 64.0
RECORD_BYTES_LIMIT = 32.0


def load_runs(path):
    """{(benchmark, size): run} with the fastest of the repetitions where there is one."""
    data = json.loads(Path(path).read_text())
    runs = {}
    for run in data.get("benchmarks", []):
        if run.get("error_occurred"):
            continue
        kind = run.get("run_type", "iteration")
        if kind == "aggregate" and run.get("aggregate_name") != "min":
            continue
        parts = run.get("run_name", run["name"]).split("/")
        if len(parts) < 2 or not parts[1].isdigit():
            continue
        key = (parts[0], int(parts[1]))
        # The fastest repetition beats a single run of the same benchmark.
        if kind == "aggregate" or key not in runs:
            runs[key] = run
    return data.get("context", {}), runs


def nanoseconds(run):
    return run["real_time"] * TO_NANOSECONDS[run.get("time_unit", "ns")]


def per_object(run, size):
    return nanoseconds(run) / size


def verdict(ok):
    return "ok" if ok else "**over**"


def growth_verdict(ratio, sizes_ratio, limit=LINEAR_LIMIT):
    """ok for linear growth; quadratic when the time grew with the square of the size."""
    if ratio <= limit:
        return "ok"
    if ratio >= sizes_ratio * sizes_ratio / 2:
        return "**quadratic**"
    return "**over**"


def per_state_line(runs, name, limit):
    """The line below the table for a row measured against the number of state lines, or None."""
    counts = sorted(size for row, size in runs if row == name)
    if not counts:
        return None
    listed = ", ".join(f"{per_object(runs[(name, count)], count):.1f} at {count:,}" for count in counts)
    line = f"- {name.removeprefix('BM_')}, ns per state line in the root text: {listed}"
    if len(counts) >= 2:
        big, previous = counts[-1], counts[-2]
        ratio = nanoseconds(runs[(name, big)]) / nanoseconds(runs[(name, previous)])
        line += (f"; time {big:,} / {previous:,}: {ratio:.1f} "
                 f"(<= {limit:g}: {growth_verdict(ratio, big / previous, limit)})")
    return line


def render(context, runs, processes, section):
    state_runs = {key: run for key, run in runs.items() if key[0] in PER_STATE_LINE}
    runs = {key: run for key, run in runs.items() if key[0] not in PER_STATE_LINE}
    sizes = sorted({size for _, size in runs})
    names = [name for name in ORDER if any(key[0] == name for key in runs)]
    names += sorted({name for name, _ in runs} - set(names))
    big, previous = (sizes[-1], sizes[-2]) if len(sizes) >= 2 else (None, None)

    lines = []
    date = context.get("date", "")
    cpus = context.get("num_cpus", "?")
    over = f"the repetitions of {processes} runs of the program" if processes > 1 else "the repetitions"
    _, target, how = SECTIONS[section]
    lines.append(f"Time per object of the scene, in nanoseconds, measured with {how} (fastest of {over}, "
                 f"as noise only adds time; {cpus} CPUs, {date}). Regenerate with `{target}`.")
    lines.append("")
    header = ["Action"] + [f"{size:,}" for size in sizes]
    if big:
        header.append(f"time {big:,} / {previous:,} (<= {LINEAR_LIMITS[section]:g})")
    lines.append("| " + " | ".join(header) + " |")
    lines.append("|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|")
    for name in names:
        row = [name.removeprefix("BM_")]
        for size in sizes:
            run = runs.get((name, size))
            row.append(f"{per_object(run, size):.1f}" if run else "-")
        if big:
            high, low = runs.get((name, big)), runs.get((name, previous))
            if high and low:
                ratio = nanoseconds(high) / nanoseconds(low)
                limit = max(LINEAR_LIMITS[section], ROW_LIMITS.get(name, 0.0))
                cell = f"{ratio:.1f} {growth_verdict(ratio, big / previous, limit)}"
                if limit != LINEAR_LIMITS[section]:
                    cell += f" (<= {limit:g})"
                row.append(cell)
            else:
                row.append("-")
        lines.append("| " + " | ".join(row) + " |")

    lines.append("")
    rebuild, walk = runs.get(("BM_Rebuild", big)), runs.get(("BM_SceneWalk", big))
    if rebuild and walk:
        ratio = nanoseconds(rebuild) / nanoseconds(walk)
        lines.append(f"- Rebuild / SceneWalk at {big:,} objects: {ratio:.2f} "
                     f"(<= {FLOOR_LIMIT:g}: {verdict(ratio <= FLOOR_LIMIT)})")
    heap = [(size, runs[("BM_Rebuild", size)].get("bytes_per_member"))
            for size in sizes if ("BM_Rebuild", size) in runs]
    heap = [(size, value) for size, value in heap if value is not None]
    if heap:
        listed = ", ".join(f"{value:.1f} at {size:,}" for size, value in heap)
        largest = heap[-1][1]
        lines.append(f"- Heap the table holds per member, measured: {listed} "
                     f"(<= {BYTES_LIMIT:g} at {heap[-1][0]:,}: {verdict(largest <= BYTES_LIMIT)})")
    record = [(size, runs[("BM_MoveSelection", size)].get("record_bytes_per_member"))
              for size in sizes if ("BM_MoveSelection", size) in runs]
    record = [(size, value) for size, value in record if value is not None]
    if record:
        listed = ", ".join(f"{value:.1f} at {size:,}" for size, value in record)
        worst = max(value for _, value in record)
        lines.append(f"- Heap a move's undo record holds per moved object, no text changed, measured: {listed} "
                     f"(<= {RECORD_BYTES_LIMIT:g}: {verdict(worst <= RECORD_BYTES_LIMIT)})")
    refresh = runs.get(("BM_Refresh", big))
    if refresh:
        lines.append(f"- A refresh of {big:,} objects: {nanoseconds(refresh) / 1e6:.0f} ms")
    for name, limit in PER_STATE_LINE.items():
        line = per_state_line(state_runs, name, limit)
        if line:
            lines.append(line)
    return "\n".join(lines)


def replace_section(doc_path, table, section):
    marker = SECTIONS[section][0]
    start_line, end_line = f"<!-- {marker}:start -->", f"<!-- {marker}:end -->"
    path = Path(doc_path)
    text = path.read_text() if path.exists() else f"{start_line}\n{end_line}\n"
    start, end = text.find(start_line), text.find(end_line)
    if start < 0 or end < start:
        sys.exit(f"bench-table.py: {doc_path} lacks the lines {start_line} and {end_line} in that order")
    head = text[:start + len(start_line)]
    tail = text[end:]
    path.write_text(f"{head}\n{table}\n{tail}")


def fastest_of(results):
    """The context of the first results and, for each (benchmark, size), the fastest run."""
    context, runs = {}, {}
    for path in results:
        this_context, these_runs = load_runs(path)
        context = context or this_context
        for key, run in these_runs.items():
            if key not in runs or nanoseconds(run) < nanoseconds(runs[key]):
                runs[key] = run
    return context, runs


def main(argv):
    section = "default"
    if len(argv) > 2 and argv[1] == "--section":
        section = argv[2]
        argv = argv[:1] + argv[3:]
        if section not in SECTIONS:
            sys.exit(f"bench-table.py: no section {section!r}; there are {', '.join(SECTIONS)}")
    if len(argv) < 3:
        sys.exit("usage: bench-table.py [--section no-table] RESULTS.json [RESULTS.json ...] DOC.md")
    results, doc = argv[1:-1], argv[-1]
    context, runs = fastest_of(results)
    if not runs:
        sys.exit(f"bench-table.py: no benchmark results in {' '.join(results)}")
    table = render(context, runs, len(results), section)
    replace_section(doc, table, section)
    print(table)


if __name__ == "__main__":
    main(sys.argv)
