// Runs before Prism. Some builds of Qt's JavaScript engine report a wrong
// RegExp.prototype.source: they put a backslash in front of every "/" of the
// pattern, even one the pattern already escapes, so /a\/b/.source comes back
// as "a\\/b" (an escaped backslash followed by a bare slash). Prism rebuilds
// its greedy patterns and composes many grammars from `source`, and those
// patterns would then match other text. When the engine shows that fault, the
// getter is wrapped so that it returns the source a conforming engine gives;
// on a correct engine nothing is touched.
(function () {
    var descriptor = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source');
    if (!descriptor || typeof descriptor.get !== 'function' || !descriptor.configurable)
        return;
    var brokenSource = descriptor.get;

    // The faulty engine escapes every slash blindly, so a pattern that already
    // escapes its slash reads with two backslashes and a pattern with a bare
    // slash reads with one. Anything else is not the fault this repairs.
    var showsFault = /\//.source === '\\\\/' && new RegExp('/').source === '\\/';
    if (!showsFault)
        return;

    // Every "/" in the broken output follows one inserted backslash, and the
    // character before a "/" is always that inserted one, so dropping it
    // gives back the pattern text exactly as it was written or passed in.
    function writtenPattern(broken) {
        return broken.replace(/\\\//g, '/');
    }

    // Escape the slashes a regular-expression literal could not hold: the
    // bare ones outside a character class. Escaped characters are copied as
    // pairs so that "\\/" (an escaped backslash, then a slash) is told apart
    // from "\/" (an escaped slash).
    function escapedSource(pattern) {
        var result = '';
        var inClass = false;
        for (var i = 0; i < pattern.length; ++i) {
            var c = pattern.charAt(i);
            if (c === '\\' && i + 1 < pattern.length) {
                result += c + pattern.charAt(++i);
                continue;
            }
            if (c === '[')
                inClass = true;
            else if (c === ']')
                inClass = false;
            else if (c === '/' && !inClass)
                c = '\\/';
            result += c;
        }
        return result;
    }

    Object.defineProperty(RegExp.prototype, 'source', {
        get: function () {
            var broken = brokenSource.call(this);
            return broken.indexOf('/') < 0 ? broken : escapedSource(writtenPattern(broken));
        },
        enumerable: descriptor.enumerable,
        configurable: true
    });
}());
