function Forms: String;
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Add('one');
  L.Add('two words');
  L.Delimiter := ';';
  L.QuoteChar := '''';
  Result := L.CommaText + '|' + L.DelimitedText + '|' + L.Delimiter;
  L.DelimitedText := 'x;''y z''';
  Result := Result + '|' + L[1];
  L.Free;
end;
// expect: one,"two words"|one;'two words'|;|y z
