// Checks the tokenizer's search of a long stretch (tokenizeText.searchFrom)
// against the plain search of the stretch cut out, for every pattern of
// every grammar: short texts made of the pattern's own words and other
// characters, each searched after a few characters that stand before it in
// the longer string. Runs in any engine that holds the highlighting script;
// checkStretchSearch(seed) returns a summary with the first failures.
function checkStretchSearch(seed) {
    'use strict';

    var textsPerPattern = 300;
    var before = ['a', 'Z', '_', '1', ' ', '\n', '\r', '\t', '.', '-', '#', '"', '\u00e9'];
    var fillers = [' ', '\n', '\r', '\t', '_', 'a', 'Z', '9', '.', '-', '+', '"', "'", '`', '#', '/', '*', '(', ')',
                   '{', '}', '[', ']', ':', ';', '<', '>', '\\', '@', '$', '%', '=', ',', '\u00e9'];

    var state = seed >>> 0;
    function next(limit) {
        state = (state + 0x6d2b79f5) >>> 0;
        var t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * limit);
    }

    function isPattern(value) {
        return Object.prototype.toString.call(value) === '[object RegExp]';
    }

    function allPatterns() {
        var found = [];
        var seenPatterns = [];
        var seenGrammars = [];
        function walk(grammar) {
            if (!grammar || typeof grammar !== 'object' || seenGrammars.indexOf(grammar) >= 0)
                return;
            seenGrammars.push(grammar);
            Object.keys(grammar).forEach(function (key) {
                var value = grammar[key];
                if (key === 'rest') {
                    walk(value);
                    return;
                }
                (Array.isArray(value) ? value : [value]).forEach(function (entry) {
                    if (!entry)
                        return;
                    var pattern = isPattern(entry) ? entry : entry.pattern;
                    if (isPattern(pattern) && seenPatterns.indexOf(pattern) < 0) {
                        seenPatterns.push(pattern);
                        found.push(pattern);
                    }
                    if (!isPattern(entry) && entry.inside)
                        walk(entry.inside);
                });
            });
        }
        Object.keys(Prism.languages).forEach(function (name) {
            walk(Prism.languages[name]);
        });
        return found;
    }

    function textFor(words) {
        var text = '';
        for (var parts = 1 + next(4); parts > 0; --parts)
            text += words.length > 0 && next(2) ? words[next(words.length)] : fillers[next(fillers.length)];
        return text;
    }

    function written(match) {
        return match === null ? 'null' : JSON.stringify([match.index].concat(Array.prototype.slice.call(match)));
    }

    var patterns = allPatterns();
    var summary = { patterns: patterns.length, checks: 0, matches: 0, failures: [] };
    patterns.forEach(function (pattern) {
        var words = pattern.source.match(/[A-Za-z_][A-Za-z0-9_]*|[^A-Za-z0-9_\\()[\]|?*+{}^$]/g) || [];
        for (var i = 0; i < textsPerPattern; ++i) {
            var text = textFor(words);
            if (text.length === 0)
                continue;
            var prefix = '';
            for (var count = 1 + next(3); count > 0; --count)
                prefix += before[next(before.length)];
            pattern.lastIndex = 0;
            var expected = written(pattern.exec(text));
            var actual = written(tokenizeText.searchFrom(pattern, prefix + text, prefix.length));
            ++summary.checks;
            if (expected !== 'null')
                ++summary.matches;
            if (expected !== actual && summary.failures.length < 20)
                summary.failures.push(JSON.stringify(pattern.source) + pattern.flags + ' after ' + JSON.stringify(prefix) + ' on ' + JSON.stringify(text)
                                      + ': expected ' + expected + ', got ' + actual);
        }
    });
    return summary;
}
