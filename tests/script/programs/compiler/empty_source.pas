// Only comments: the source has no token.
// expect error: 12 0:0 Unexpected end of source.
