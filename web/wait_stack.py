#!/usr/bin/env python3
"""Lists the functions of the web edition that can be on the stack while the
game waits for the page (a key, a delay, the browser's storage), for
Asyncify's only-list (cmake/Web.cmake).

Asyncify copies every function that can be suspended; by itself it must
assume that any indirect call (a virtual Platform method, a std::function,
every call that C++ exceptions route through an invoke_ import) reaches a
wait, which makes it copy most of the program. This reads a probe build of
the same program (linked with the function names kept) and follows its calls
instead:
  - a function waits when it calls one of the waiting imports (those whose
    JavaScript goes through Asyncify.handle*) or a function that waits;
  - an invoke_ import whose target is a constant calls that function (back
    through the program's dynCall_ of its signature, which therefore may
    reach every function in the table);
  - the functions Binaryen merged call what their callers pass them;
  - any other indirect call may reach every function of its signature whose
    address the program really takes (a vtable or pointer in the data, or a
    table index stored, kept or returned by the code).
The list errs on the side of more functions: one too many costs bytes, one
missing breaks the wait that goes through it.

    wait_stack.py PROBE.wat PROBE.js OUT.txt
"""
import re
import struct
import sys

NUMBER = {'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64'}
# Where a table index is a value the program keeps or passes on, rather than
# a number it computes with.
KEPT = ('(i32.store ', '(local.set', '(local.tee', '(global.set', '(select', '(return',
        '(block', '(if', '(loop', '(br ', '(call_indirect')


def signature(text):
    params = re.findall(r'\(param(?: \$\S+)?((?: (?:i32|i64|f32|f64))+)\)', text)
    results = re.findall(r'\(result((?: (?:i32|i64|f32|f64))+)\)', text)
    return ' '.join(p.strip() for p in params) + '->' + ' '.join(r.strip() for r in results)


def invoke_signature(name):
    letters = name.split('invoke_', 1)[1]
    result = '' if letters[0] == 'v' else NUMBER[letters[0]]
    return ' '.join(NUMBER[c] for c in letters[1:]) + '->' + result


def unescape_data(text):
    out = bytearray()
    i = 0
    named = {'n': 10, 't': 9, 'r': 13, '"': 34, "'": 39, '\\': 92}
    while i < len(text):
        if text[i] == '\\':
            pair = text[i + 1:i + 3]
            if re.fullmatch(r'[0-9a-f]{2}', pair):
                out.append(int(pair, 16))
                i += 3
                continue
            out.append(named[text[i + 1]])
            i += 2
            continue
        out.extend(text[i].encode('latin-1'))
        i += 1
    return bytes(out)


def indent(line):
    return len(line) - len(line.lstrip())


def waiting_imports(js, imports):
    """The imports whose JavaScript suspends the program."""
    waiting_js = set()
    for match in re.finditer(r'function (\w+)\([^)]*\)\{', js):
        depth, i = 1, match.end()
        while depth and i < len(js):
            depth += {'{': 1, '}': -1}.get(js[i], 0)
            i += 1
        if 'Asyncify.handle' in js[match.end():i]:
            waiting_js.add(match.group(1))
    table = re.search(r'var asmLibraryArg=\{([^}]*)\}', js)
    if not table:
        sys.exit('wait_stack.py: no asmLibraryArg in the probe\'s JavaScript')
    fields = {f for f, name in re.findall(r'"([^"]+)":(\w+)', table.group(1)) if name in waiting_js}
    return {name for field, name in imports.items() if field in fields}


def main():
    wat_path, js_path, out_path = sys.argv[1:4]
    wat = open(wat_path, encoding='latin-1').read().split('\n')
    js = open(js_path, encoding='utf-8').read()

    types, sig_of, imports = {}, {}, {}
    calls, indirect, table_at, constant_invokes, merged_targets = {}, {}, {}, {}, {}
    current = None
    for i, line in enumerate(wat):
        if line.startswith(' (type '):
            m = re.match(r' \(type \$(\S+) \(func(.*)\)\)$', line)
            types[m.group(1)] = signature(m.group(2))
            continue
        if line.startswith(' (import '):
            m = re.match(r' \(import "[^"]*" "([^"]*)" \(func \$([^\s)]+)', line)
            if m:
                imports[m.group(1)] = m.group(2)
            current = None
            continue
        if line.startswith(' (elem '):
            m = re.match(r' \(elem \(i32.const (\d+)\)(.*)\)$', line)
            for k, name in enumerate(re.findall(r'\$(\S+)', m.group(2))):
                table_at[int(m.group(1)) + k] = name
            current = None
            continue
        if line.startswith(' (func '):
            m = re.match(r' \(func \$(\S+)(.*)$', line)
            current = m.group(1)
            typed = re.match(r' \(type \$(\S+)\)', m.group(2))
            sig_of[current] = types[typed.group(1)] if typed else signature(m.group(2))
            calls[current], indirect[current] = set(), set()
            continue
        if line.startswith(' ('):
            current = None
        if current is None:
            continue
        for m in re.finditer(r'\(call \$([^\s)]+)', line):
            callee = m.group(1)
            if 'invoke_' in callee and callee in imports.values():
                target = re.match(r'\s*\(i32.const (\d+)\)$', wat[i + 1])
                if line.rstrip().endswith(callee) and target:
                    constant_invokes.setdefault(current, set()).add(int(target.group(1)))
                else:
                    indirect[current].add(invoke_signature(callee))
            else:
                calls[current].add(callee)
            if callee.startswith('byn$mgfn-shared$') and line.rstrip().endswith(callee):
                j = i + 1
                while j < len(wat) and indent(wat[j]) > indent(line):
                    c = re.match(r'\s*\(i32.const (\d+)\)$', wat[j])
                    if c and indent(wat[j]) == indent(line) + 1 and int(c.group(1)) in table_at:
                        merged_targets.setdefault(callee, set()).add(table_at[int(c.group(1))])
                    j += 1
        for m in re.finditer(r'\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)', line):
            indirect[current].add(types[m.group(1)])
        if 'return_call' in line:
            sys.exit('wait_stack.py: tail calls are not followed (%s)' % current)

    for caller, indices in constant_invokes.items():
        calls[caller] |= {table_at[k] for k in indices}
    for merged, targets in merged_targets.items():
        calls[merged] |= targets
        indirect[merged] = set()

    # The functions whose address is really taken.
    taken = set()
    for line in wat:
        m = re.match(r' \(data (?:\$\S+ )?\(i32.const (\d+)\) "(.*)"\)$', line)
        if not m:
            continue
        base, data = int(m.group(1)), unescape_data(m.group(2))
        for offset in range((-base) % 4, len(data) - 3, 4):
            value = struct.unpack_from('<I', data, offset)[0]
            if value in table_at:
                taken.add(table_at[value])
    for i, line in enumerate(wat):
        m = re.match(r'^\s*\(i32.const (\d+)\)$', line)
        if not m or int(m.group(1)) not in table_at:
            continue
        j = i - 1
        while indent(wat[j]) >= indent(line):
            j -= 1
        parent = wat[j].strip()
        if parent.startswith(KEPT) and not (parent.startswith('(i32.store ') and j == i - 1):
            taken.add(table_at[int(m.group(1))])
    taken &= set(sig_of)

    sources = waiting_imports(js, imports)
    if not sources:
        sys.exit('wait_stack.py: the probe has no waiting import')
    # The program's dynCall_ functions are how the invoke_ imports call back
    # into it: they reach every function in the table, constant targets too.
    in_table = set(table_at.values()) & set(sig_of)
    callbacks = {f for f in calls if re.match(r'(legalstub\$)?dynCall_', f)}
    waits = set()
    changed = True
    while changed:
        changed = False
        waiting_signatures = {sig_of[f] for f in waits & taken}
        called_back = {sig_of[f] for f in waits & in_table}
        for function in calls:
            if function in waits:
                continue
            reached = called_back if function in callbacks else waiting_signatures
            if calls[function] & (waits | sources) or indirect[function] & reached:
                waits.add(function)
                changed = True

    with open(out_path, 'w', encoding='utf-8') as out:
        for name in sorted(waits):
            out.write(listed(name) + '\n')


def balanced(text):
    depth = 0
    for c in text:
        depth += (c == '(') - (c == ')')
        if depth < 0:
            return False
    return depth == 0


def listed(name):
    """A name as emcc's list takes it: readable, with '*' for a '.' (emcc
    reads '.' as a space), for a '$' (which Binaryen's patterns miss) and for
    the start of a name whose parentheses the demangler left unbalanced (emcc
    refuses those)."""
    text = re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)
    text = text.replace('.', '*').replace('$', '*')
    if not balanced(text):
        start = next(i for i in range(1, len(text)) if balanced(text[i:]))
        text = '*' + text[start:]
    return text


if __name__ == '__main__':
    main()
