function F: String;
begin
  Result := ExtractFileExt('/a/b.c/d.txt') + '|' + ExtractFileExt('/a/b.c/d') + '|' + ExtractFileName('C:\dir\f.txt') + '|' + ExtractFileName('f.txt') + '|' + ExtractFilePath('/a/b/c.txt') + '|' + ExtractFilePath('c.txt') + '|';
end;
// expect: .txt||f.txt|f.txt|/a/b/||
