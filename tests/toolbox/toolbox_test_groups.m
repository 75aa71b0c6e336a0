function groups = toolbox_test_groups()
% TOOLBOX_TEST_GROUPS  The groups of checks of the toolbox, for
% run_host_tests(toolbox_test_groups()). Puts the stand-in triangulation on
% the path when the host has none.
if ~exist('triangulation')
  addpath(fullfile(fileparts(mfilename('fullpath')), 'stand_in'));
end
groups = {@check_mesh_front_end, @check_origin_accuracy, @check_inertia_tensor, ...
          @check_principal_inertia, @check_inertia_about_point, ...
          @check_closure_residual, @check_surface_closure, @check_toolbox_errors, ...
          @check_read_front_end, @check_hessian_front_end};
end
