function F: Boolean;
begin
  Result := DirectoryExists('/') and not FileExists('/') and not DirectoryExists('') and not FileExists('');
end;
// expect: True
