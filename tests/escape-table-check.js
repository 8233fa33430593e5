// Checks the first-position rewrite of head-pattern.js on a table of escapes:
// every escape form of a regular expression, with and without the u flag,
// bare and under each quantifier, with an assertion that looks back (^, \b,
// \B, lookaheads with a \b inside, lookbehinds) just before or just after it.
// Each pattern is searched by the tokenizer's search of a long stretch
// (tokenizeText.searchFrom, which tries the first position with the head
// pattern) after a character that stands before the stretch, and by the
// plain search of the stretch cut out; the two must agree. The texts are
// made of what the escape matches and of word and non-word characters; the
// characters before them are word, non-word and line-break characters and
// the first half of a surrogate pair. A few
// composed patterns put an escape where the rewrite moves what follows a
// group into the group's alternatives.
//
// The rewrite must also take every pattern of the table that has no
// lookbehind instead of giving up on it: giving up is always safe, so a
// rewrite that gave up on everything would pass the comparison alone.
//
// Runs in any engine that holds the highlighting script. Patterns the engine
// does not accept, and those it cannot read right, are listed apart in
// `rejected`, each with the reason. checkEscapeTable(seed) returns a summary
// with the first failures.
function checkEscapeTable(seed) {
    'use strict';

    // Each escape, the flags it is read under and strings it matches; `lead`
    // goes at the start of the pattern (the groups a reference needs).
    var escapes = [
        // Character escapes.
        { escape: '\\x41', flags: ['', 'u'], matches: ['A'] },
        { escape: '\\x4', flags: [''], matches: ['x4', 'x'] },          // the letter x, then 4
        { escape: '\\u0041', flags: ['', 'u'], matches: ['A'] },
        { escape: '\\u12', flags: [''], matches: ['u12', 'u'] },        // the letter u, then 1 and 2
        { escape: '\\u', flags: [''], matches: ['u', 'uu'] },           // \u{2} is u twice
        { escape: '\\u{41}', flags: ['u'], matches: ['A'] },
        { escape: '\\u{1F600}', flags: ['u'], matches: ['\ud83d\ude00'] },
        { escape: '\\uD83D\\uDE00', flags: ['u'], matches: ['\ud83d\ude00'] },   // one character
        { escape: '\\uD83D\\uDE00', flags: [''], matches: ['\ud83d\ude00', '\ud83d'] },
        { escape: '\\uD83D', flags: ['u'], matches: ['\ud83d', '\ud83d\ude00'] },
        { escape: '\\cA', flags: ['', 'u'], matches: ['\x01'] },
        { escape: '\\cz', flags: ['', 'u'], matches: ['\x1a'] },
        { escape: '\\c1', flags: [''], matches: ['\\c1'] },             // a backslash, c, then 1
        { escape: '\\c', flags: [''], matches: ['\\c', '\\'] },         // a backslash, then c
        { escape: '\\0', flags: ['', 'u'], matches: ['\0'] },
        { escape: '\\08', flags: [''], matches: ['\x008'] },            // \0, then 8
        { escape: '\\012', flags: [''], matches: ['\n'] },
        { escape: '\\377', flags: [''], matches: ['\xff'] },
        { escape: '\\400', flags: [''], matches: [' 0'] },              // \40, then 0
        { escape: '\\7', flags: [''], matches: ['\x07'] },
        { escape: '\\1', flags: [''], matches: ['\x01'] },              // no group: octal
        { escape: '\\18', flags: [''], matches: ['\x018'] },
        { escape: '\\8', flags: [''], matches: ['8'] },
        { escape: '\\9', flags: [''], lead: '(a)', matches: ['a9'] },
        { escape: '\\2', flags: [''], lead: '(a)', matches: ['a\x02'] },  // one group: octal
        { escape: '\\10', flags: [''], lead: '(a)', matches: ['a\x08'] },
        { escape: '\\11', flags: [''], lead: '(a)', matches: ['a\t'] },
        // Backreferences.
        { escape: '\\1', flags: ['', 'u'], lead: '(a)?', matches: ['a', 'aa'] },
        { escape: '\\1', flags: ['', 'u'], lead: '(\\w)', matches: ['xx', 'x'] },
        { escape: '\\10', flags: [''], lead: '(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)?', matches: ['abcdefghijj', 'abcdefghi'] },
        { escape: '\\k<n>', flags: ['', 'u'], lead: '(?<n>a)?', matches: ['a', 'aa'] },
        { escape: '\\k', flags: [''], matches: ['k'] },                // no named group: the letter k
        // Character class escapes, control escapes, identity escapes.
        { escape: '\\d', flags: ['', 'u'], matches: ['1'] },
        { escape: '\\D', flags: ['', 'u'], matches: ['x', ' '] },
        { escape: '\\w', flags: ['', 'u'], matches: ['x'] },
        { escape: '\\W', flags: ['', 'u'], matches: ['-'] },
        { escape: '\\s', flags: ['', 'u'], matches: ['\t'] },
        { escape: '\\S', flags: ['', 'u'], matches: ['.'] },
        { escape: '\\p{L}', flags: ['u'], matches: ['\u00e9', 'x'] },
        { escape: '\\P{L}', flags: ['u'], matches: ['1', '-'] },
        { escape: '\\p{Script=Greek}', flags: ['u'], matches: ['\u03b1'] },
        { escape: '\\p', flags: [''], matches: ['p'] },
        { escape: '\\t', flags: ['', 'u'], matches: ['\t'] },
        { escape: '\\n', flags: ['', 'u'], matches: ['\n'] },
        { escape: '\\v', flags: ['', 'u'], matches: ['\v'] },
        { escape: '\\f', flags: ['', 'u'], matches: ['\f'] },
        { escape: '\\r', flags: ['', 'u'], matches: ['\r'] },
        { escape: '\\.', flags: ['', 'u'], matches: ['.'] },
        { escape: '\\/', flags: ['', 'u'], matches: ['/'] },
        { escape: '\\\\', flags: ['', 'u'], matches: ['\\'] },
        { escape: '\\$', flags: ['', 'u'], matches: ['$'] },
        { escape: '\\-', flags: [''], matches: ['-'] },
        { escape: '\\a', flags: [''], matches: ['a'] },
        { escape: '\\_', flags: [''], matches: ['_'] },
        // Escapes inside a class.
        { escape: '[\\b]', flags: ['', 'u'], matches: ['\b'] },
        { escape: '[\\x41-\\x43]', flags: ['', 'u'], matches: ['A', 'C'] },
        { escape: '[\\cA]', flags: ['', 'u'], matches: ['\x01'] },
        { escape: '[\\c1]', flags: [''], matches: ['\x11'] },
        { escape: '[\\c_]', flags: [''], matches: ['\x1f'] },
        { escape: '[\\c.]', flags: [''], matches: ['\\', 'c', '.'] },
        { escape: '[\\0]', flags: ['', 'u'], matches: ['\0'] },
        { escape: '[\\1]', flags: [''], lead: '(a)', matches: ['a\x01'] },  // octal in a class
        { escape: '[\\8]', flags: [''], matches: ['8'] },
        { escape: '[\\k]', flags: [''], matches: ['k'] },
        { escape: '[\\]]', flags: ['', 'u'], matches: [']'] },
        { escape: '[^\\W]', flags: ['', 'u'], matches: ['x'] },
        { escape: '[\\u{41}]', flags: [''], matches: ['u', '{'] },
        { escape: '[\\u{41}]', flags: ['u'], matches: ['A'] },
        { escape: '[\\uD83D\\uDE00]', flags: ['u'], matches: ['\ud83d\ude00'] },
        { escape: '[\\p{N}]', flags: ['u'], matches: ['5'] },
        { escape: '[\\-]', flags: ['u'], matches: ['-'] },
        // Not an escape, but read as one character with the u flag all the same.
        { escape: '\ud83d\ude00', flags: ['', 'u'], matches: ['\ud83d\ude00', '\ud83d'] }
    ];

    var quantifiers = ['', '?', '*', '+', '{2}', '{1,3}', '{0,2}', '??', '*?', '+?', '{2}?', '{1,3}?'];
    var assertions = ['^', '\\b', '\\B', '(?=\\b\\w)', '(?!\\b\\w)', '(?<=\\w)', '(?<!\\w)'];

    // Patterns where the rewrite moves what follows a group into each of its
    // alternatives, so that an escape meets characters it never met before.
    var composed = [
        { source: '(?:\\b|\\x4)1', flags: '', matches: ['x41', 'A', '1'] },
        { source: '(?:\\b|\\u12)34', flags: '', matches: ['u1234', '\u1234', '34'] },
        { source: '(?:\\b|\\c)A', flags: '', matches: ['\\cA', '\x01', 'A'] },
        { source: '(?:\\b|\\0)1', flags: '', matches: ['\x001', '\x01', '1'] },
        { source: '(?:\\b|(a)\\1)0', flags: '', matches: ['aa0', 'a\b', '0'] },
        { source: '(?:^|y)x(a\\2)', flags: '', matches: ['xa\x02', 'xa', 'y'] },
        // What the lookahead captured, the reference takes: it is not at
        // the first position any more, so the rewrite has to give up.
        { source: '(?=(\\w))\\1\\bx', flags: '', matches: ['ax', 'x', 'xx'], mayGiveUp: true },
        { source: '(?:\\b|\\uD83D)\\uDE00', flags: 'u', matches: ['\ud83d\ude00', '\ude00', 'a'] }
    ];

    var neighbours = ['a', '_', '7', ' ', '-', '\n'];
    var before = ['a', '_', '7', ' ', '-', '\n', '\ud83d'];
    var textsPerPattern = 24;

    var state = seed >>> 0;
    function next(limit) {
        state = (state + 0x6d2b79f5) >>> 0;
        var t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * limit);
    }

    // Every piece alone, then pieces strung together at random.
    function textsOf(pieces) {
        var texts = pieces.slice();
        while (texts.length < textsPerPattern) {
            var text = '';
            for (var parts = 2 + next(3); parts > 0; --parts)
                text += pieces[next(pieces.length)];
            texts.push(text);
        }
        return texts;
    }

    function rows() {
        var list = [];
        escapes.forEach(function (entry) {
            var lead = entry.lead || '';
            var pieces = entry.matches.concat(neighbours);
            entry.flags.forEach(function (flags) {
                quantifiers.forEach(function (quantifier) {
                    var atom = entry.escape + quantifier;
                    assertions.forEach(function (assertion) {
                        list.push({ source: lead + assertion + atom, flags: flags, pieces: pieces });
                        list.push({ source: lead + atom + assertion, flags: flags, pieces: pieces });
                    });
                });
            });
        });
        composed.forEach(function (entry) {
            list.push({ source: entry.source, flags: entry.flags, pieces: entry.matches.concat(neighbours),
                        mayGiveUp: entry.mayGiveUp });
        });
        return list;
    }

    // Where the rewrite may give up: lookbehinds look past the first position.
    function allowedToGiveUp(row) {
        return row.mayGiveUp || /\(\?<[=!]/.test(row.source);
    }

    function written(match) {
        return match === null ? 'null' : JSON.stringify([match.index].concat(Array.prototype.slice.call(match)));
    }

    function describe(row) {
        return '/' + row.source + '/' + row.flags;
    }

    // `failed` lists every pattern with a failure, `failures` the first
    // failures in full.
    var summary = { patterns: 0, checks: 0, matches: 0, failures: [], failed: [], rejected: [] };
    function fail(row, text) {
        if (summary.failures.length < 20)
            summary.failures.push(describe(row) + text);
        if (summary.failed[summary.failed.length - 1] !== describe(row))
            summary.failed.push(describe(row));
    }

    // Qt 6.4's engine reads patterns with the u flag wrongly: /\bA/u finds
    // nothing in " A", nor /\d?$/u in "1x". Its search of the cut-out
    // stretch, the reference here, is then wrong as well, so such an engine
    // is checked on the patterns without the flag.
    var readsUnicodePatterns = /\bA/u.test(' A') && /\BA/u.test('xA') && /\d?$/u.test('1x');

    rows().forEach(function (row) {
        var pattern;
        try {
            pattern = new RegExp(row.source, row.flags);
        } catch (error) {
            summary.rejected.push(describe(row) + ': ' + error.message);
            return;
        }
        if (!readsUnicodePatterns && row.flags.indexOf('u') >= 0) {
            summary.rejected.push(describe(row) + ': this engine reads patterns with the u flag wrongly');
            return;
        }
        ++summary.patterns;
        var head = headPattern(row.source, row.flags);
        if (head.unsupported && !allowedToGiveUp(row))
            fail(row, ': the rewrite gave up (' + head.unsupported + ')');
        textsOf(row.pieces).forEach(function (text) {
            before.forEach(function (prefix) {
                pattern.lastIndex = 0;
                var expected = written(pattern.exec(text));
                var actual = written(tokenizeText.searchFrom(pattern, prefix + text, prefix.length));
                ++summary.checks;
                if (expected !== 'null')
                    ++summary.matches;
                if (expected !== actual)
                    fail(row, ' after ' + JSON.stringify(prefix) + ' on ' + JSON.stringify(text)
                         + ': expected ' + expected + ', got ' + actual
                         + (head.source ? ' (head pattern ' + head.source + ')' : ''));
            });
        });
    });
    return summary;
}
