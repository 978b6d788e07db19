unit Typing;

interface

procedure A;
