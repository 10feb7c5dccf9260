#!/usr/bin/env python3
"""The deepest stack that each render routine can need, worked out from the
call graphs that GCC writes for the render code (-fcallgraph-info=su, one
.ci file beside each object): the largest sum of frame sizes, return
addresses included, along any call path from the routine. Calls that leave
the build's own code (the host's abort callback, memset, memmove) count as
nothing and are named. Prints each routine's figure and deepest path; fails
when one exceeds its budget, or a frame is of unbounded dynamic size.

Usage: stack_usage.py BUILD_DIR"""
import os
import re
import sys

KIB = 1024
# Tone matching keeps two 2,048-bin histograms (192 KiB) in its frame, and a
# bin pass adds its bin locator (33 KiB).
BUDGETS = {
    'RenderToneMatch8': 240 * KIB, 'RenderToneMatch16': 240 * KIB, 'RenderToneMatchFloat': 240 * KIB,
    'RenderBalanceMatch8': 8 * KIB, 'RenderBalanceMatch16': 8 * KIB, 'RenderBalanceMatchFloat': 8 * KIB,
}
NODE = re.compile(r'^node: \{ title: "([^"]*)" label: "(.*?)"(?: shape : \w+)? \}$')
EDGE = re.compile(r'^edge: \{ sourcename: "([^"]*)" targetname: "([^"]*)"')
INDIRECT_CALL = '__indirect_call'
FRAME = re.compile(r'\\n(\d+) bytes \(([a-z,]+)\)$')


def short_name(label):
    """The function's name without its return type and parameters, with short template arguments."""
    full = label.split('\\n')[0]
    if full == 'Indirect Call Placeholder':
        return 'indirect call (a kernel, or the host\'s abort callback)'
    head, depth, start = full.split('(')[0], 0, 0
    for i, c in enumerate(head):  # the last blank outside template brackets ends the return type
        depth += {'<': 1, '>': -1}.get(c, 0)
        if c == ' ' and depth == 0:
            start = i + 1
    name = head[start:] + (' lambda' if '::<lambda' in full.split(' [with ')[0] else '')
    with_part = re.search(r' \[with (.*)\]$', full)
    if with_part and len(with_part.group(1)) < 60:
        name += ' [' + with_part.group(1) + ']'
    return name


def read_graphs(build_dir):
    frames, names, calls, kernels = {}, {}, {}, {}
    # Not following links: a wine prefix in the build folder links to /.
    files = [os.path.join(folder, name) for folder, _, names in os.walk(build_dir)
             for name in names if name.endswith('.ci')]
    for path in files:
        with open(path) as f:
            for line in f:
                node = NODE.match(line)
                if node:
                    title, label = node.groups()
                    names[title] = short_name(label)
                    frame = FRAME.search(label)
                    if frame:
                        frames[title] = (int(frame.group(1)), frame.group(2))
                        # The kernel units' functions are reached through
                        # tables, each algorithm's through its own.
                        unit = os.path.basename(path)
                        if '_kernels_' in unit:
                            kernels.setdefault(unit.split('_kernels_')[0], set()).add(title)
                    continue
                edge = EDGE.match(line)
                if edge:
                    calls.setdefault(edge.group(1), set()).add(edge.group(2))
    return files, frames, names, calls, kernels


def main():
    build_dir = sys.argv[1]
    files, frames, names, calls, kernels = read_graphs(build_dir)
    if not files:
        sys.exit(f'no call graphs (.ci files) under {build_dir}')
    # A function of one file's own (local, or an inline copy) carries the
    # file in its title; a call from elsewhere names it bare.
    by_symbol = {}
    for title in frames:
        by_symbol.setdefault(title.rsplit(':', 1)[-1], title)

    def resolve(title):
        return title if title in frames else by_symbol.get(title, title)

    deepest = {}
    outside = set()
    problems = []
    reachable = set()

    def depth(title, active=()):
        # An indirect call may reach any function of the routine's own
        # algorithm's kernel units: count the deepest.
        if title == INDIRECT_CALL:
            best = max((depth(kernel, active) for kernel in sorted(reachable)), key=lambda d: d[0], default=(0, []))
            outside.add(names.get(title, title))
            return best[0], [(names.get(title, title), 0)] + best[1]
        title = resolve(title)
        if title in active:
            problems.append('recursion through ' + names.get(title, title))
            return 0, []
        if title not in frames:
            outside.add(names.get(title, title))
            return 0, []
        if title not in deepest:
            size, kind = frames[title]
            if 'dynamic' in kind and 'bounded' not in kind:
                problems.append(f'unbounded dynamic frame in {names[title]}')
            best = (0, [])
            for callee in sorted(calls.get(title, ())):
                best = max(best, depth(callee, active + (title,)), key=lambda d: d[0])
            deepest[title] = (size + best[0], [(names[title], size)] + best[1])
        return deepest[title]

    failed = False
    for routine, budget in BUDGETS.items():
        roots = [t for t in frames if names[t] == routine]
        if len(roots) != 1:
            print(f'{routine}: {len(roots)} definitions found')
            failed = True
            continue
        algorithm = 'tone' if routine.startswith('RenderTone') else 'balance'
        reachable = kernels.get(algorithm, set())
        deepest.clear()
        total, path = depth(roots[0])
        verdict = 'ok' if total <= budget else f'over the budget of {budget} bytes'
        failed |= total > budget
        print(f'{routine}: {total} bytes ({total / KIB:.1f} KiB), {verdict}')
        for name, size in path:
            print(f'    {size:>7}  {name}')
    print('Not counted (outside this code): ' + ', '.join(sorted(outside)))
    for problem in problems:
        print(problem)
    sys.exit(1 if failed or problems else 0)


main()
