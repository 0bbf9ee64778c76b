{ Prints the text form of the component resource in the file named by its
  argument, read by Free Pascal's own class library: the resource header is
  skipped with ReadResHeader, the component stream converted with
  ObjectBinaryToText. Exit code 1, with the reason on standard error, when
  the library refuses the file or bytes are left after the component. }
program formtext;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils;

var
  Resource: TFileStream;
  Text: TStringStream;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'usage: formtext FILE');
    Halt(2);
  end;
  Resource := TFileStream.Create(ParamStr(1), fmOpenRead);
  Text := TStringStream.Create('');
  try
    try
      Resource.ReadResHeader;
      ObjectBinaryToText(Resource, Text);
      if Resource.Position <> Resource.Size then
        raise Exception.CreateFmt('%d bytes after the component', [Resource.Size - Resource.Position]);
      Write(Text.DataString);
    except
      on E: Exception do
      begin
        WriteLn(StdErr, E.ClassName, ': ', E.Message);
        ExitCode := 1;
      end;
    end;
  finally
    Text.Free;
    Resource.Free;
  end;
end.
