procedure P(); begin end;
// expect error: -1 1:12 Expected: identifier, 'const' or 'var', but found ')' instead.
