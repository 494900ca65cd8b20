#!/usr/bin/env python3
"""Copies a simulator world with the recordings a check needs.

Usage: recordworld.py SRC DST DAY < PLAN

PLAN lines (DAY is YYYY-MM-DD; times are of that day):
  channels DEVICE N              the device gets N channels
  hourly DEVICE CHANNEL TYPE     an hour a file all day; TYPE a number, or
                                 "cycle" for 1 + (hour + channel) % 4
  record DEVICE CHANNEL HH:MM:SS HH:MM:SS TYPE   one recording
  set SECTION KEY VALUE          KEY = VALUE in [world] (SECTION "world")
                                 or in [device SECTION], in place of the
                                 world's own line of that key

Every device the plan names loses the recordings the world gave it; the
plan's own follow its connect-mode line, in the plan's order.
"""
import re
import sys


def plan_lines(day, plan):
    """(device -> record lines, device -> channel count, section -> {key:
    value}) of the plan."""
    records, channels, settings = {}, {}, {}
    for raw in plan:
        words = raw.split()
        if not words or words[0].startswith('#'):
            continue
        kind, device = words[0], words[1]
        if kind == 'set':
            settings.setdefault(device, {})[words[2]] = words[3]
            continue
        todo = records.setdefault(device, [])
        if kind == 'channels':
            channels[device] = int(words[2])
        elif kind == 'hourly':
            ch = int(words[2])
            for h in range(24):
                end = '%02d:00:00' % (h + 1) if h < 23 else '23:59:59'
                kind_of = 1 + (h + ch) % 4 if words[3] == 'cycle' else int(words[3])
                todo.append('record = %d %sT%02d:00:00 %sT%s %d\n' % (ch, day, h, day, end, kind_of))
        elif kind == 'record':
            ch, start, end, kind_of = words[2:6]
            todo.append('record = %s %sT%s %sT%s %s\n' % (ch, day, start, day, end, kind_of))
        else:
            sys.exit('recordworld.py: unknown plan line: ' + raw.strip())
    return records, channels, settings


def main():
    src, dst, day = sys.argv[1:4]
    records, channels, settings = plan_lines(day, sys.stdin)
    out, current = [], None
    with open(src) as world:
        for line in world:
            m = re.match(r'\[(?:device (\S+)|(world))\]', line)
            if m:
                current = m.group(1) or m.group(2)
            elif line.startswith('['):
                current = None
            key = line.split('=')[0].strip()
            if current in records and line.startswith('record'):
                continue
            # The plan's settings stand right after their section's header.
            if current in settings and not m and key in settings[current]:
                continue
            if current in channels and line.startswith('channels'):
                line = 'channels = %d\n' % channels[current]
            out.append(line)
            if m and current in settings:
                out.extend('%s = %s\n' % kv for kv in settings[current].items())
            if current in records and line.startswith('connect-mode'):
                out.extend(records[current])
    with open(dst, 'w') as world:
        world.write(''.join(out))


if __name__ == '__main__':
    main()
