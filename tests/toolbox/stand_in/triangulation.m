classdef triangulation
  % TRIANGULATION  Stand-in for MATLAB's triangulation class in hosts without
  % one: the two properties that solidpropsMesh reads. Only on the path when
  % the host has no triangulation of its own.
  properties
    ConnectivityList
    Points
  end
  methods
    function obj = triangulation(connectivity, points)
      obj.ConnectivityList = connectivity;
      obj.Points = points;
    end
  end
end
