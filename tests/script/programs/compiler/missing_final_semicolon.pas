procedure P; begin end
// expect error: -1 1:19 Expected: ';', but found 'end' instead.
// expect error: 12 1:19 Unexpected end of source.
