// Runs after Prism and head-pattern.js. Prism's tokenizer, step for step,
// with three changes that leave its result exactly as it was:
//
// - The text that no token has taken yet is kept as ranges over the whole
//   text instead of as strings cut from it. Prism runs each pattern on the
//   untaken rest of a stretch, which it cuts anew after every match; an
//   engine that copies a cut string before running a pattern on it then
//   copies the rest of the text once per match, and the time grows with the
//   square of the text. Here a pattern runs on one string that ends where
//   the stretch ends, from the stretch's first position on (see
//   head-pattern.js for the first position itself); only short stretches
//   and the few patterns that need it are cut out as Prism does.
//
// - The list of tokens is held in arrays instead of linked objects. An
//   engine that marks a chain of objects one link at a time can run out of
//   room for half a million links.
//
// - A greedy pattern's searches of the text are remembered. Prism searches
//   the whole text again with the greedy patterns each time a greedy match
//   takes in several pieces, often from where it searched before; a pattern
//   that matches nowhere then reads the rest of the text once per such match.
//
// tokenizeText(text, grammar) returns what Prism.tokenize(text, grammar)
// returns: an array of strings and Prism.Token objects.
var tokenizeText = (function () {
    'use strict';

    var Token = Prism.Token;

    // Stretches at most this long are cut out and searched as Prism does:
    // copying them costs less than the bookkeeping that avoids it.
    var shortStretch = 64;

    // ---- The token list -----------------------------------------------------

    // Node 0 is the head and node 1 the tail. A node holds a token or a
    // stretch of the text; its value is the token, the piece of text of a
    // short stretch (made once, as Prism makes it), or null for a long
    // stretch, which gets a tail the first time a pattern runs on it. Nodes
    // are object literals: this engine makes those faster than objects built
    // by a constructor.
    function TokenList(text) {
        this.text = text;
        this.nodes = [{ value: null, start: 0, length: 0, tail: null, next: 1, previous: -1 },
                      { value: null, start: text.length, length: 0, tail: null, next: -1, previous: 0 }];
        this.length = 0;
        this.greedySearches = {};
        addStretchAfter(this, 0, 0, text.length, null);
    }

    // A long stretch's tail is a string that ends where the stretch ends,
    // with the position in the text where that string starts; a stretch cut
    // from the end of another keeps its tail.
    function addNode(list, index, value, start, length, tail) {
        var nodes = list.nodes;
        var added = nodes.length;
        var next = nodes[index].next;
        nodes.push({ value: value, start: start, length: length, tail: tail, next: next, previous: index });
        nodes[index].next = added;
        nodes[next].previous = added;
        ++list.length;
        return added;
    }

    function isToken(value) {
        return value !== null && typeof value === 'object';
    }

    function addStretchAfter(list, index, start, end, tail) {
        var length = end - start;
        if (length <= shortStretch)
            return addNode(list, index, list.text.slice(start, end), start, length, null);
        return addNode(list, index, null, start, length, tail);
    }

    function addTokenAfter(list, index, token, start) {
        return addNode(list, index, token, start, token.length, null);
    }

    function removeRange(list, index, count) {
        var nodes = list.nodes;
        var next = nodes[index].next;
        for (var i = 0; i < count && next !== 1; i++)
            next = nodes[next].next;
        nodes[index].next = next;
        nodes[next].previous = index;
        list.length -= i;
    }

    function toArray(list) {
        var array = [];
        var nodes = list.nodes;
        for (var index = nodes[0].next; index !== 1; index = nodes[index].next) {
            var node = nodes[index];
            array.push(node.value !== null ? node.value : list.text.slice(node.start, node.start + node.length));
        }
        return array;
    }

    // ---- Searching a stretch ------------------------------------------------

    function flagsOf(pattern) {
        return pattern.toString().match(/[imsuy]*$/)[0];
    }

    // The patterns that search a long stretch in place of one pattern, made
    // once per pattern and kept on it (a Map of this engine looks its keys up
    // one by one); null where the stretch has to be cut out.
    //
    // The first position is tried alone with the head pattern followed by an
    // empty alternative with a group of its own: searching from there, the
    // alternation always matches there, and that last group tells whether it
    // was the head pattern that matched. (This engine's sticky flag, which
    // would say the same, gives wrong matches: /[a-z]*[a-z]/y takes "ab" of
    // "abcdef;".)
    var searcherKey = Symbol('searcher');

    function searcherFor(pattern) {
        var searcher = pattern[searcherKey];
        if (searcher !== undefined)
            return searcher;
        var flags = flagsOf(pattern).replace('y', '');
        var head = headPattern(pattern.source, flags);
        searcher = null;
        if (!head.unsupported && !pattern.sticky) {
            // With the pattern's own flags: without u, \u{41} reads as u{41}.
            var groups = new RegExp(pattern.source + '|', flags).exec('').length - 1;
            searcher = {
                anywhere: new RegExp(pattern.source, flags + 'g'),
                first: head.source === null ? null : new RegExp('(?:' + head.source + ')|()', flags + 'g'),
                missGroup: groups + 1,
                unicode: flags.indexOf('u') >= 0
            };
        }
        pattern[searcherKey] = searcher;
        return searcher;
    }

    function isLeadSurrogate(code) {
        return code >= 0xd800 && code <= 0xdbff;
    }

    function isTrailSurrogate(code) {
        return code >= 0xdc00 && code <= 0xdfff;
    }

    // With the u flag a search steps over a surrogate pair as one character,
    // and one set to start between its halves starts at the first half. So
    // after the first position it goes on after the whole character there,
    // and a stretch that begins between the halves is cut out.
    function splitsPair(string, position) {
        return isLeadSurrogate(string.charCodeAt(position - 1)) && isTrailSurrogate(string.charCodeAt(position));
    }

    function positionAfter(searcher, string, position) {
        return searcher.unicode && splitsPair(string, position + 1) ? position + 2 : position + 1;
    }

    // What pattern.exec(string.slice(offset)) gives, with the index counted
    // from the offset, found without cutting the string.
    function searchFrom(pattern, string, offset) {
        var searcher = searcherFor(pattern);
        if (!searcher || (searcher.unicode && splitsPair(string, offset))) {
            pattern.lastIndex = 0;
            return pattern.exec(string.slice(offset));
        }
        var from = offset;
        if (offset > 0 && searcher.first) {
            searcher.first.lastIndex = offset;
            var attempt = searcher.first.exec(string);
            if (attempt[searcher.missGroup] === undefined) {
                attempt.length = searcher.missGroup;
                attempt.index = 0;
                return attempt;
            }
            from = positionAfter(searcher, string, offset);
        }
        searcher.anywhere.lastIndex = from;
        var match = searcher.anywhere.exec(string);
        if (match)
            match.index -= offset;
        return match;
    }

    // What pattern.exec(the text of a long stretch) gives.
    function searchLongStretch(list, index, pattern) {
        var node = list.nodes[index];
        var end = node.start + node.length;
        if (!searcherFor(pattern)) {
            pattern.lastIndex = 0;
            return pattern.exec(list.text.slice(node.start, end));
        }
        var tail = node.tail;
        if (!tail)
            tail = node.tail = { start: node.start, text: list.text.slice(node.start, end) };
        return searchFrom(pattern, tail.text, node.start - tail.start);
    }

    // ---- Searching the whole text with a greedy pattern ---------------------

    var patternIdKey = Symbol('patternId');
    var nextPatternId = 0;

    function copyOfMatch(match) {
        var copy = match.slice();
        copy.index = match.index;
        return copy;
    }

    // What pattern.exec(text) gives with pattern.lastIndex at pos. The
    // attempts at each position do not depend on where the search began, so
    // a search from anywhere between an earlier search's start and the match
    // it found finds that same match, and one from anywhere after a search
    // that found nothing finds nothing. The searches made so far are kept per
    // pattern as entries sorted by position, each from the first position
    // searched from to the match found (to the end when none was): entries
    // never overlap, since a search from inside one finds its match. The
    // caller gets a copy, since it changes what it gets.
    function searchGreedy(list, pattern, pos) {
        if (pattern.sticky) {
            pattern.lastIndex = pos;
            return pattern.exec(list.text);
        }
        var id = pattern[patternIdKey];
        if (id === undefined)
            id = pattern[patternIdKey] = nextPatternId++;
        var searches = list.greedySearches[id];
        if (searches === undefined)
            searches = list.greedySearches[id] = [];

        var low = 0;
        var high = searches.length;
        while (low < high) {
            var middle = (low + high) >> 1;
            if (searches[middle].from <= pos)
                low = middle + 1;
            else
                high = middle;
        }
        var covering = low > 0 ? searches[low - 1] : null;
        if (covering !== null && pos <= covering.until)
            return covering.match === null ? null : copyOfMatch(covering.match);

        pattern.lastIndex = pos;
        var match = pattern.exec(list.text);
        var until = match === null ? Infinity : match.index;
        var next = low < searches.length ? searches[low] : null;
        if (next !== null && next.until === until)
            next.from = pos;
        else
            searches.splice(low, 0, { from: pos, until: until, match: match });
        return match === null ? null : copyOfMatch(match);
    }

    // Prism's lookbehind: the first group is context, not part of the token.
    function withLookbehind(match) {
        if (match[1]) {
            var lookbehindLength = match[1].length;
            match.index += lookbehindLength;
            match[0] = match[0].slice(lookbehindLength);
        }
        return match;
    }

    // ---- The tokenizer ------------------------------------------------------

    function tokenizeText(text, grammar) {
        var rest = grammar.rest;
        if (rest) {
            for (var token in rest)
                grammar[token] = rest[token];
            delete grammar.rest;
        }
        var list = new TokenList(text);
        matchGrammar(text, list, grammar, 0, 0, undefined);
        return toArray(list);
    }

    function matchGrammar(text, list, grammar, startNode, startPos, rematch) {
        var nodes = list.nodes;
        for (var token in grammar) {
            if (!grammar.hasOwnProperty(token) || !grammar[token])
                continue;

            var patterns = grammar[token];
            patterns = Array.isArray(patterns) ? patterns : [patterns];

            for (var j = 0; j < patterns.length; ++j) {
                if (rematch && rematch.cause == token + ',' + j)
                    return;

                var patternObj = patterns[j];
                var inside = patternObj.inside;
                var lookbehind = !!patternObj.lookbehind;
                var greedy = !!patternObj.greedy;
                var alias = patternObj.alias;

                if (greedy && !patternObj.pattern.global) {
                    var flags = patternObj.pattern.toString().match(/[imsuy]*$/)[0];
                    patternObj.pattern = RegExp(patternObj.pattern.source, flags + 'g');
                }

                var pattern = patternObj.pattern || patternObj;

                for (var current = nodes[startNode].next, node = nodes[current], pos = startPos;
                     current !== 1;
                     pos += node.length, current = node.next, node = nodes[current]) {

                    if (rematch && pos >= rematch.reach)
                        break;

                    if (list.length > text.length)
                        return;

                    var value = node.value;
                    if (value !== null && typeof value === 'object')
                        continue;

                    var removeCount = 1;
                    var match;
                    // The stretch the match is cut from, and a string that
                    // ends where it ends if one is known.
                    var strStart, strEnd, tail = null;

                    if (greedy) {
                        match = searchGreedy(list, pattern, pos);
                        if (match && lookbehind)
                            match = withLookbehind(match);
                        if (!match || match.index >= text.length)
                            break;

                        var from = match.index;
                        var to = match.index + match[0].length;
                        var p = pos;

                        p += node.length;
                        while (from >= p) {
                            current = node.next;
                            node = nodes[current];
                            p += node.length;
                        }
                        p -= node.length;
                        pos = p;

                        if (isToken(node.value))
                            continue;

                        for (var k = current; k !== 1 && (p < to || !isToken(nodes[k].value)); k = nodes[k].next) {
                            removeCount++;
                            p += nodes[k].length;
                        }
                        removeCount--;

                        strStart = pos;
                        strEnd = p;
                        match.index -= pos;
                    } else {
                        if (value !== null) {
                            pattern.lastIndex = 0;
                            match = pattern.exec(value);
                        } else {
                            match = searchLongStretch(list, current, pattern);
                        }
                        if (!match)
                            continue;
                        if (lookbehind)
                            match = withLookbehind(match);
                        strStart = node.start;
                        strEnd = node.start + node.length;
                        tail = node.tail;
                    }

                    var matchFrom = match.index;
                    var matchStr = match[0];
                    var afterStart = strStart + matchFrom + matchStr.length;

                    var reach = pos + (strEnd - strStart);
                    if (rematch && reach > rematch.reach)
                        rematch.reach = reach;

                    var removeFrom = node.previous;

                    if (matchFrom > 0) {
                        removeFrom = addStretchAfter(list, removeFrom, strStart, strStart + matchFrom, null);
                        pos += matchFrom;
                    }

                    removeRange(list, removeFrom, removeCount);

                    var wrapped = new Token(token, inside ? tokenizeText(matchStr, inside) : matchStr, alias, matchStr);
                    current = addTokenAfter(list, removeFrom, wrapped, pos);
                    node = nodes[current];

                    if (afterStart < strEnd)
                        addStretchAfter(list, current, afterStart, strEnd, tail);

                    if (removeCount > 1) {
                        var nestedRematch = {
                            cause: token + ',' + j,
                            reach: reach
                        };
                        matchGrammar(text, list, grammar, node.previous, pos, nestedRematch);

                        if (rematch && nestedRematch.reach > rematch.reach)
                            rematch.reach = nestedRematch.reach;
                    }
                }
            }
        }
    }

    // For the checks that compare it with a search of the cut-out text.
    tokenizeText.searchFrom = searchFrom;
    return tokenizeText;
}());
