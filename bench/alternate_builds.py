#!/usr/bin/env python3
# Two builds of floveran timed in turn on the same tables, run by run, so that the
# load of a shared machine falls on both alike: for each table and thread setting
# one untimed run of each (their outputs must be the same), then RUNS rounds of
# (first, second); the medians of the wall time and of the processor time (user
# and system, from wait4) and first/second ratios (above 1: the second is faster).
#
#   bench/alternate_builds.py FIRST SECOND RUNS TABLES THREADS
#
#   TABLES   comma-separated table files; a name that begins with "daily" is run
#            with the arguments 5 0 24 1, with "back" with 5 0 1 2, others with none
#   THREADS  comma-separated FLOVERAN_THREADS settings; "default" leaves it unset
#
# A table with a -999 in every 1,001st value (the missing-value code of many
# agencies, which standard error tells of), from the benchmark's hourly table:
#
#   build/release/bench/generate_table 50 10 hourly lf 1 a.txt
#   awk 'BEGIN{FS=OFS="\t"} NR<=5{print; next} {for(i=5;i<=NF;i++) if(++n%1001==0) $i="-999"} print' \
#       a.txt > minus999.txt
import os
import statistics
import sys
import tempfile
import time


def arguments_of(table):
    name = os.path.basename(table)
    if name.startswith('daily'):
        return ['5', '0', '24', '1']
    if name.startswith('back'):
        return ['5', '0', '1', '2']
    return []


def run(binary, table, threads, output):
    environment = dict(os.environ)
    environment.pop('FLOVERAN_THREADS', None)
    if threads != 'default':
        environment['FLOVERAN_THREADS'] = threads
    null = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(binary, [binary, table, output] + arguments_of(table), environment,
                         file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(null)
    if status != 0:
        sys.exit(f'{binary} {table}: status {status}')
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    if len(sys.argv) != 6:
        sys.exit('usage: alternate_builds.py FIRST SECOND RUNS TABLES THREADS')
    first, second = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3])
    tables = [os.path.abspath(t) for t in sys.argv[4].split(',')]
    settings = sys.argv[5].split(',')
    work = tempfile.mkdtemp()
    outputs = [os.path.join(work, 'first.txt'), os.path.join(work, 'second.txt')]
    print(f'{"table":<16} {"threads":<8} {"wall 1st":>9} {"wall 2nd":>9} {"1st/2nd":>7} | '
          f'{"cpu 1st":>9} {"cpu 2nd":>9} {"1st/2nd":>7} | MB/s 1st, 2nd (median wall)')
    for table in tables:
        size = os.path.getsize(table)
        for threads in settings:
            run(first, table, threads, outputs[0])
            run(second, table, threads, outputs[1])
            with open(outputs[0], 'rb') as a, open(outputs[1], 'rb') as b:
                if a.read() != b.read():
                    sys.exit(f'{table}: the outputs differ')
            times = ([], [])
            for _ in range(runs):
                times[0].append(run(first, table, threads, outputs[0]))
                times[1].append(run(second, table, threads, outputs[1]))
            wall = [statistics.median(t[0] for t in times[k]) for k in (0, 1)]
            cpu = [statistics.median(t[1] for t in times[k]) for k in (0, 1)]
            print(f'{os.path.basename(table):<16} {threads:<8} {wall[0]:9.1f} {wall[1]:9.1f} {wall[0] / wall[1]:7.3f} | '
                  f'{cpu[0]:9.1f} {cpu[1]:9.1f} {cpu[0] / cpu[1]:7.3f} | '
                  f'{size / 1e3 / wall[0]:.0f}, {size / 1e3 / wall[1]:.0f}', flush=True)
    for output in outputs:
        os.remove(output)
    os.rmdir(work)


if __name__ == '__main__':
    main()
