function F: String;
begin
  Result := Capitalize('hello WORLD_foo bar');
end;
// expect: Hello World_Foo Bar
