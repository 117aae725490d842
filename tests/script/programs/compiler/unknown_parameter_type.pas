procedure P(a: Foo); begin end;
// expect error: 9 1:15 'Foo' is not type identifier.
